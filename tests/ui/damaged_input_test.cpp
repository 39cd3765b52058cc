// Damaged files as the windows meet them: a settings file that does not hold settings is told
// once at start-up and kept until the options dialog saves, and a damaged project file is refused
// with its reason and left as it is. Questions go to a scripted prompter.
#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "project/project_file.h"
#include "storage/app_settings.h"
#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "text/lang_text.h"
#include "ui/frm_main_form.h"
#include "ui/frm_option.h"
#include "ui/ui_test_registry.h"

using bw::test::RecordingOpener;
using bw::test::RecordingPrompter;

namespace {

// Binary mode with truncation writes the bytes exactly as given, with no line-end conversion and
// nothing left of an earlier, longer file.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the whole file in binary mode, so a comparison notices any changed byte.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class DamagedInputTest : public QObject {
  Q_OBJECT

 private slots:
  void damagedSettingsAreToldKeptAndReplacedByTheOptions();
  void intactSettingsAreNotTold();
  void damagedProjectIsRefusedWithItsReason();
};

// The three contents are an empty file, the first half of a valid settings text and text that is
// no settings at all. For each one, all of the following is checked with a fresh store and main
// window.
void DamagedInputTest::damagedSettingsAreToldKeptAndReplacedByTheOptions() {
  QTemporaryDir dir;
  const std::string path = dir.filePath("setting.ini").toStdString();
  bw::SettingsStore writer(path, bw::RealFileSystem());
  bw::AppSettingsRecord record = writer.Defaults();
  record.TIMEINTERVAL = 30;
  // good is a valid text for a record with one value changed, so cutting it in half gives a
  // settings text damaged partway through.
  const std::string good = writer.SettingsToText(record);
  const std::vector<std::string> contents = {"", good.substr(0, good.size() / 2),
                                             "not a settings file"};
  for (const std::string& content : contents) {
    Write(path, content);
    bw::SettingsStore settings(path, bw::RealFileSystem());
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::FrmMainForm main(settings, prompter, opener);
    // A damaged file must load as the full defaults, not as a record whose every key reads as
    // missing.
    QVERIFY(settings.AppSettings() == settings.Defaults());  // not "every key missing"

    main.TellSettingsFileProblem();
    QCOMPARE(prompter.shown.size(), size_t(1));
    // The expected prompt puts the settings path in place of %FILE% first, then the application
    // name in place of %APP%.
    QCOMPARE(prompter.shown[0].prompt, bw::ReplaceAppName(bw::ReplacePlaceholder(
                                           bw::LangText("TXT_SETTINGS_DAMAGED"), "%FILE%", path)));
    QVERIFY(prompter.shown[0].icon == bw::MessageIcon::Exclamation);

    // Opening a project saves the recent list: not over the damaged file.
    QVERIFY(!main.OpenPath(dir.filePath("missing.wfp").toStdString()));
    // The failed open still saves the recent-file list, and the file must come out byte for byte
    // unchanged.
    QCOMPARE(Read(path), content);

    {
      bw::FrmOption cancelled(settings, prompter);
      cancelled.findChild<QAbstractButton*>("cmdCancel")->click();
    }
    QCOMPARE(Read(path), content);

    // The values the user confirms in the options dialog replace the file.
    bw::FrmOption options(settings, prompter);
    // Pressing OK writes the dialog's values; a new store must then read the file as intact
    // settings that equal the defaults.
    options.findChild<QAbstractButton*>("cmdOK")->click();
    bw::SettingsStore fresh(path, bw::RealFileSystem());
    QVERIFY(fresh.LoadSettings() == fresh.Defaults());
    QVERIFY(fresh.FileState() == bw::SettingsFileState::Read);
  }
}

void DamagedInputTest::intactSettingsAreNotTold() {
  QTemporaryDir dir;
  // ResetSettings writes a valid settings file; the second name is never created, so a missing
  // file is also checked.
  QVERIFY(bw::SettingsStore(dir.filePath("setting.ini").toStdString(), bw::RealFileSystem())
              .ResetSettings());
  for (const char* name : {"setting.ini", "missing.ini"}) {
    bw::SettingsStore settings(dir.filePath(name).toStdString(), bw::RealFileSystem());
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::FrmMainForm main(settings, prompter, opener);
    main.TellSettingsFileProblem();
    // Neither an intact file nor a missing one may raise the start-up message.
    QVERIFY2(prompter.shown.empty(), name);
  }
}

void DamagedInputTest::damagedProjectIsRefusedWithItsReason() {
  QTemporaryDir dir;
  bw::SettingsStore settings(dir.filePath("setting.ini").toStdString(), bw::RealFileSystem());
  RecordingPrompter prompter;
  RecordingOpener opener;
  bw::FrmMainForm main(settings, prompter, opener);
  const std::string path = dir.filePath("cut.wfp").toStdString();
  bw::ProjectDefinition record;
  record.Path = dir.path().toStdString();
  record.AllFiles = true;
  // A valid project text followed by a file list that stops partway through its closing tag.
  const std::string cut = bw::ProjectToText(record) + "\r\n<FILES>\r\n/d/a|1|d|1\r\n</FIL";
  Write(path, cut);

  QVERIFY(!main.OpenPath(path));
  QCOMPARE(prompter.shown.size(), size_t(1));
  QCOMPARE(prompter.shown[0].prompt,
           bw::LangText("TXT_NOT_VALID_FILE") + "\n\n" + path +
               ": its file list is not closed; the file may have been cut short");
  QVERIFY(prompter.shown[0].icon == bw::MessageIcon::Critical);
  // The refused project opens no window and its file is left as it was written.
  QVERIFY(main.DocumentWindows().empty());
  QCOMPARE(Read(path), cut);
}

BW_UI_TEST(DamagedInputTest);
#include "damaged_input_test.moc"
