/*
 * Runs the summary popup's life cycle on one form that is kept in a function-local static, reused
 * by every ShowSummaryPopup call and reset when that form is destroyed. Show builds the geometry
 * from the primary screen, places the form at its first slide-in height, then either finishes at
 * once or starts the 10 ms step timer. Step reads phase_ to grow or shrink height_ by one step,
 * and Place turns that height into window geometry. When the slide-in is done, the form's display
 * timer starts; CloseMe stops it and slides out through the same Step until Close closes the form.
 */
#include "ui/cls_notifyer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "ui/frm_notifyer.h"

namespace bw {

ClsNotifyer::ClsNotifyer(QObject* parent) : QObject(parent) {
  step_timer_.setInterval(kStepMilliseconds);
  connect(&step_timer_, &QTimer::timeout, this, &ClsNotifyer::Step);
}

int ClsNotifyer::DurationOf(int timeout_seconds) {
  if (timeout_seconds <= 0) return 0;
  // The product is taken in 64 bits and clamped, so 5 gives 5000, while 3,000,000 seconds (3e9 ms)
  // gives INT_MAX instead of overflowing an int.
  return static_cast<int>(std::min<int64_t>(int64_t{timeout_seconds} * 1000, INT_MAX));
}

void ClsNotifyer::Show() {
  if (!AttachForm) return;
  FrmNotifyer& form = *AttachForm;
  step_timer_.stop();
  // A summary shown meanwhile takes the window over: the old display time no longer counts.
  form.tmrAlert.stop();
  // A negative Duration counts as 0, which SlideInDone reads as a display time that never runs
  // out.
  form.tmrAlert.setInterval(std::max(0, Duration));
  form.setNotifyer(this);

  // The screen's available area leaves out the taskbar and panels, so the popup sits on them.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, an 800x600 area at the origin and 96 dots per inch are used.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const double twips_per_pixel =
      PopupMotion::TwipsPerPixel(screen ? screen->logicalDotsPerInch() : 96.0);
  // This is the decoration's extra width and height around the client area; it is zero for a
  // frameless window.
  const QSize frame = form.frameGeometry().size() - form.geometry().size();

  form.Results(ResultString);
  form.Repaint();
  // PBox is taken from the form only when the caller left it null.
  if (!PBox) PBox = form.Surface();
  // The motion is rebuilt on every Show, so a changed screen or surface size takes effect; Place
  // and Step both depend on it.
  motion_.emplace(area, PBox->size(), frame, twips_per_pixel);
  height_ = motion_->HeightAfterSlideIn(0);
  Place();
  form.show();
  PBox->update();
  phase_ = Phase::SlidingIn;
  // If the first height is already the full height, nothing slides and the display timer starts at
  // once.
  if (height_ >= motion_->FullHeight()) {
    SlideInDone();
  } else {
    step_timer_.start();
  }
}

void ClsNotifyer::Step() {
  // The timer can still fire after the form is detached or before any Show has built the motion.
  if (!AttachForm || !motion_) {
    step_timer_.stop();
    return;
  }
  switch (phase_) {
    case Phase::SlidingIn:
      height_ = std::min(height_ + PopupMotion::kSlideInStep, motion_->FullHeight());
      Place();
      if (height_ >= motion_->FullHeight()) SlideInDone();
      break;
    case Phase::SlidingOut:
      // The check is made again after the step, so the popup closes on the step that ends the
      // slide, or at once if there was nothing left to slide.
      if (PopupMotion::KeepsSlidingOut(height_)) {
        height_ -= PopupMotion::kSlideOutStep;
        Place();
      }
      if (!PopupMotion::KeepsSlidingOut(height_)) Close();
      break;
    case Phase::Hidden:
    case Phase::Shown:
    case Phase::Closed:
      step_timer_.stop();
      break;
  }
}

void ClsNotifyer::CloseMe() {
  // Calling this before a Show or after closing does nothing; during a slide-in it turns back from
  // the current height.
  if (!AttachForm || phase_ == Phase::Hidden || phase_ == Phase::Closed) return;
  AttachForm->tmrAlert.stop();
  phase_ = Phase::SlidingOut;
  if (!PopupMotion::KeepsSlidingOut(height_)) {
    Close();
  } else {
    step_timer_.start();
  }
}

void ClsNotifyer::Place() {
  FrmNotifyer& form = *AttachForm;
  // Outer rectangle to window geometry: take the frame's share off (nothing for a frameless
  // window).
  const QRect outer = motion_->OuterRect(height_);
  const QRect frame = form.frameGeometry();
  const QRect inner = form.geometry();
  const int left = inner.x() - frame.x();
  const int top = inner.y() - frame.y();
  // A width or height of at least 1 keeps the geometry valid when the outer rectangle is smaller
  // than the frame.
  const int width = std::max(1, outer.width() - (frame.width() - inner.width()));
  const int height = std::max(1, outer.height() - (frame.height() - inner.height()));
  form.setGeometry(outer.x() + left, outer.y() + top, width, height);
}

void ClsNotifyer::SlideInDone() {
  step_timer_.stop();
  phase_ = Phase::Shown;
  // A display time of 0 never runs out (a timer of 0 would fire at once).
  if (AttachForm->tmrAlert.interval() > 0) AttachForm->tmrAlert.start();
}

void ClsNotifyer::Close() {
  step_timer_.stop();
  phase_ = Phase::Closed;
  AttachForm->close();
}

namespace {

FrmNotifyer*& Instance() {
  static FrmNotifyer* instance = nullptr;
  return instance;
}

}  // namespace

void ShowSummaryPopup(const std::string& summary, int timeout_seconds,
                      std::function<void()> on_click) {
  FrmNotifyer*& form = Instance();
  if (!form) {
    form = new FrmNotifyer;
    // The slot clears the static pointer, so the next summary creates a new form.
    QObject::connect(form, &QObject::destroyed, [] { Instance() = nullptr; });
    // A popup that never closes (display time 0) goes with the program.
    static const bool discard_at_quit = [] {
      if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { DiscardSummaryPopup(); });
      }
      return true;
    }();
    (void)discard_at_quit;
  }
  form->SetClickHandler(std::move(on_click));
  // The notifier is a child of the form and goes with it.
  auto* notifier = new ClsNotifyer(form);
  notifier->Duration = ClsNotifyer::DurationOf(timeout_seconds);
  notifier->PBox = form->Surface();
  notifier->AttachForm = form;
  notifier->ResultString = summary;
  notifier->Show();
}

FrmNotifyer* SummaryPopup() {
  return Instance();
}

void DiscardSummaryPopup() {
  FrmNotifyer* form = Instance();
  // The pointer is cleared before the delete, so nothing reaches the form while it is destroyed;
  // the destroyed slot then writes null again.
  Instance() = nullptr;
  delete form;
}

}  // namespace bw
