// A main window over a settings file of its own, for the tests of the search bar and the
// duplicates view. Every message the window would show reaches a recording prompter.
#pragma once

#include <QLabel>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"

namespace bw::test {

struct MainWindowHarness {
  QTemporaryDir dir;
  SettingsStore settings{dir.filePath("setting.ini").toStdString(), RealFileSystem()};
  RecordingPrompter prompter;
  RecordingOpener opener;
  std::unique_ptr<FrmMainForm> main;

  MainWindowHarness() {
    AppSettingsRecord record = settings.Defaults();
    record.CHECKDOUBLE = true;
    settings.SaveSettings(record);
    main = std::make_unique<FrmMainForm>(settings, prompter, opener);
    main->SetFileChooser([this](bool) { return dir.filePath("project.ssp").toStdString(); });
    WindowDialogs& d = main->Dialogs();
    d.project = [](int) { return false; };
    d.sync = [](int) -> std::optional<std::set<std::string>> { return std::nullopt; };
    d.options = [] {};
    d.help = [](int) {};
    d.about = [] {};
    d.popup = [](const std::string&) {};
    main->show();
  }
  ~MainWindowHarness() {
    // Unsaved projects would ask; the answers are No from here on.
    prompter.on_show = nullptr;
    prompter.answers.assign(16, MessageAnswer::No);
    main.reset();
  }
  QString Pane(const char* key) const { return main->findChild<QLabel*>(key)->text(); }
  std::vector<std::string> RowNames(const FrmContents& contents) const {
    std::vector<std::string> names;
    for (int row = 0; row < contents.Model()->rowCount(); ++row) {
      names.push_back(contents.Model()->DisplayName(row));
    }
    return names;
  }
  // A new project over `folder`, checked once.
  FrmContents* CheckedProject(const std::string& folder) {
    main->Dispatch("tNew");
    FrmContents* contents = main->ActiveContents();
    contents->State().record.Path = folder;
    contents->State().record.IncludeSubfolders = true;
    main->Dispatch("tRun");
    return contents;
  }
};

}  // namespace bw::test
