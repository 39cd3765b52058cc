/*
 * Passes the tray controller's requests on to the main window it was built with. It keeps only a
 * reference, so that window must outlive it.
 */
#include "ui/main_form_tray_host.h"

#include <QTimer>

#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"

namespace bw {

const AppSettingsRecord& MainFormTrayHost::Settings() const {
  return main_.Settings().AppSettings();
}

void MainFormTrayHost::HideMainWindow() {
  FrmMainForm* main = &main_;
  QTimer::singleShot(0, main, [main] {
    if (main->isMinimized()) main->hide();
  });
}

void MainFormTrayHost::ShowMainWindow() {
  main_.show();
}

void MainFormTrayHost::SetAutomaticCheck(bool on) {
  // Does nothing when no project window is active.
  if (FrmContents* contents = main_.ActiveContents()) contents->AutomaticChecker(on);
}

void MainFormTrayHost::RestoreMainWindow() {
  main_.RestoreMainWindow();
}

}  // namespace bw
