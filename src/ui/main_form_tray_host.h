// The main window as the tray controller sees it: its settings, hiding and showing it, and the
// automatic check of its active project.
#pragma once

#include "ui/tray_controller.h"

namespace bw {

class FrmMainForm;

class MainFormTrayHost : public TrayHost {
 public:
  explicit MainFormTrayHost(FrmMainForm& main) : main_(main) {}

  const AppSettingsRecord& Settings() const override;
  // Deferred to the event loop: hiding a window while the desktop is still minimising it leaves
  // some window managers unable to show it again. A window restored meanwhile stays visible.
  void HideMainWindow() override;
  void ShowMainWindow() override;
  void SetAutomaticCheck(bool on) override;
  void RestoreMainWindow() override;

 private:
  FrmMainForm& main_;
};

}  // namespace bw
