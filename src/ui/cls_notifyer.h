// Drives the summary popup: places it above the bottom right corner of the screen's available
// area, slides it in, keeps it for the display time and slides it away. The slides step on a
// timer so the program keeps running while the popup moves.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "ui/popup_motion.h"

class QWidget;

namespace bw {

class FrmNotifyer;

class ClsNotifyer : public QObject {
  Q_OBJECT

 public:
  enum class Phase { Hidden, SlidingIn, Shown, SlidingOut, Closed };
  static constexpr int kStepMilliseconds = 10;

  explicit ClsNotifyer(QObject* parent = nullptr);

  std::string ResultString;  // the summary text
  int Duration = 0;          // display time in milliseconds; 0 or less: stays until the end
  QWidget* PBox = nullptr;   // the popup's drawing surface
  FrmNotifyer* AttachForm = nullptr;

  // Shows the popup without activating it and starts the slide-in.
  void Show();
  // Starts the slide-out; the popup closes at its end.
  void CloseMe();

  // One step of the running slide (the step timer calls it).
  void Step();

  Phase State() const { return phase_; }
  // The window's height in twips.
  int Height() const { return height_; }
  // The geometry fixed by the last Show.
  const std::optional<PopupMotion>& Motion() const { return motion_; }

  // The display time of a SUMTIMEOUT in seconds, in milliseconds (clamped to what a timer takes).
  static int DurationOf(int timeout_seconds);

 private:
  void Place();
  void SlideInDone();
  void Close();

  QTimer step_timer_;
  std::optional<PopupMotion> motion_;
  int height_ = 0;
  Phase phase_ = Phase::Hidden;
};

// Shows `summary` in the program's one popup window, for `timeout_seconds` (0: until the program
// ends); a popup already shown is taken over with the new text. `on_click` runs when the popup
// is clicked.
void ShowSummaryPopup(const std::string& summary, int timeout_seconds,
                      std::function<void()> on_click);
// The popup window if one has been created (it is kept, hidden, between summaries).
FrmNotifyer* SummaryPopup();
// Destroys the popup window at once (shutdown; tests).
void DiscardSummaryPopup();

}  // namespace bw
