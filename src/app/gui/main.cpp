// The desktop program: checks that the language texts can be had, makes sure a settings file
// exists, shows the splash and then the main window, says so if the settings file is damaged, and
// opens the projects named on the command line.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>

#include "storage/app_settings.h"
#include "text/lang_text.h"
#include "ui/frm_main_form.h"
#include "ui/frm_splash.h"
#include "ui/project_arguments.h"
#include "ui/qt_document_opener.h"
#include "ui/qt_prompter.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("brindlewick");
  QApplication::setApplicationDisplayName(QString::fromStdString(bw::AppName()));
  QApplication::setApplicationVersion(BW_VERSION_TEXT);

  // Before any window: --help and --version answer on the terminal and end the program.
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Watches folders for changes and keeps a second folder in step.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("project", "A project file to open (any number of them).",
                               "[PROJECT...]");
  parser.process(app);
  const std::vector<std::string> projects =
      bw::ProjectArguments(parser.positionalArguments(), QDir::currentPath());

  if (!bw::LanguageComponentAvailable()) {
    // The one text that cannot come from the language table.
    QMessageBox::critical(nullptr, bw::kLanguageModuleErrorTitle, bw::kLanguageModuleErrorText);
    return 1;
  }
  bw::SettingsStore& settings = bw::AppSettingsStore();
  settings.EnsureSettingsFile();
  bw::LoadLanguage(101);

  bw::QtPrompter prompter;
  bw::QtDocumentOpener opener;
  bw::FrmMainForm main_window(settings, prompter, opener);
  prompter.SetOwner(&main_window);
  bw::ShowSplashThenMain(main_window, 3.0);
  main_window.TellSettingsFileProblem();
  main_window.OpenProjects(projects);
  return QApplication::exec();
}
