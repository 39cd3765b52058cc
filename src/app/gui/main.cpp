// The desktop program: checks that the language texts can be had, makes sure a settings file
// exists, shows the splash and then the main window, and says so if the settings file is damaged.
#include <QApplication>
#include <QMessageBox>

#include "storage/app_settings.h"
#include "text/lang_text.h"
#include "ui/frm_main_form.h"
#include "ui/frm_splash.h"
#include "ui/qt_document_opener.h"
#include "ui/qt_prompter.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("brindlewick");
  QApplication::setApplicationDisplayName(QString::fromStdString(bw::AppName()));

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
  return QApplication::exec();
}
