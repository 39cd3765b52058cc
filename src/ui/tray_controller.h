// Minimising into the notification area and coming back: hides the main window behind the tray
// icon, tells the user once per run that the program still runs, and switches the active
// project's automatic check on while the window is minimised and off whenever it is visible.
#pragma once

#include <Qt>

#include "storage/app_settings.h"
#include "ui/tray_icon.h"

namespace bw {

// What the tray controller needs from the main window; tests give a fake.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  virtual const AppSettingsRecord& Settings() const = 0;
  virtual void HideMainWindow() = 0;
  virtual void ShowMainWindow() = 0;
  // Arms (true) or disarms the automatic check of the active project; nothing when there is none.
  virtual void SetAutomaticCheck(bool on) = 0;
  // Back to normal size, in front and focused; the window reports the new state, which comes
  // back here as WindowStateChanged(0).
  virtual void RestoreMainWindow() = 0;
};

class TrayController {
 public:
  static constexpr int kNormal = 0;
  static constexpr int kMinimised = 1;
  static constexpr int kMaximised = 2;

  // Takes over the icon's left click. Both collaborators outlive the controller.
  TrayController(TrayHost& host, TrayIcon& icon);
  ~TrayController();
  TrayController(const TrayController&) = delete;
  TrayController& operator=(const TrayController&) = delete;

  // The main window's state after every change: 0 normal, 1 minimised, 2 maximised; other
  // values are only stored.
  void WindowStateChanged(int state);
  int LastWindowState() const { return last_state_; }
  bool StillRunningNoticePending() const { return notice_pending_; }

  // A single left click on the icon.
  void TrayClicked();
  // A click on the summary popup: the window comes back from the notification area.
  void PopupClicked();

  // What the icon's tip says after the program's name: the counts of the latest check of a
  // watched project, say. Empty: the name alone.
  void ShowStatus(const std::string& status);
  const std::string& Tip() const { return tip_; }

  // The state number of a Qt window state (a full-screen window counts as maximised).
  static int StateOf(Qt::WindowStates states);

 private:
  void MinimiseToTray();
  void RestoreFromTray();

  TrayHost& host_;
  TrayIcon& icon_;
  int last_state_ = kNormal;
  std::string tip_;             // empty: the program's name
  bool notice_pending_ = true;  // the "still running" balloon is shown once per run
};

}  // namespace bw
