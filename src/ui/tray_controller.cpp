#include "ui/tray_controller.h"

#include "text/lang_text.h"

namespace bw {

TrayController::TrayController(TrayHost& host, TrayIcon& icon) : host_(host), icon_(icon) {
  icon_.SetLeftClick([this] { TrayClicked(); });
}

TrayController::~TrayController() {
  icon_.SetLeftClick(nullptr);
}

int TrayController::StateOf(Qt::WindowStates states) {
  if (states & Qt::WindowMinimized) return kMinimised;
  if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) return kMaximised;
  return kNormal;
}

void TrayController::WindowStateChanged(int state) {
  if (state == kMinimised) {
    MinimiseToTray();
  } else if (state == kNormal || state == kMaximised) {
    RestoreFromTray();
  }
  last_state_ = state;
}

void TrayController::MinimiseToTray() {
  const AppSettingsRecord& settings = host_.Settings();
  // Without a notification area the window could never come back from hiding: it stays in the
  // taskbar as with the tray setting off.
  if (settings.TRAY && icon_.Available()) {
    icon_.Add(tip_.empty() ? AppName() : tip_);
    if (notice_pending_) {
      icon_.ShowBalloon(ReplaceAppName(LangText("TXT_APP_STILLRUNNING")), AppTitle());
      notice_pending_ = false;
    }
    host_.HideMainWindow();
  }
  if (settings.AUTOCHECK) host_.SetAutomaticCheck(true);
}

void TrayController::RestoreFromTray() {
  // An icon added while the setting was on goes away even if the setting was switched off
  // meanwhile (the options are reachable from the tray menu).
  if (host_.Settings().TRAY || icon_.Visible()) icon_.Remove();
  host_.SetAutomaticCheck(false);
  host_.ShowMainWindow();
}

void TrayController::ShowStatus(const std::string& status) {
  tip_ = status.empty() ? std::string() : AppName() + ": " + status;
  icon_.SetTip(tip_.empty() ? AppName() : tip_);
}

void TrayController::TrayClicked() {
  icon_.ClearBalloon();
  icon_.Remove();
  host_.RestoreMainWindow();
}

void TrayController::PopupClicked() {
  icon_.Remove();
  host_.RestoreMainWindow();
}

}  // namespace bw
