// The splash window shown while the program starts, and the start-up sequence that shows it for
// a while before the main window.
#pragma once

#include <QWidget>

namespace bw {

class FrmSplash : public QWidget {
  Q_OBJECT

 public:
  explicit FrmSplash(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Shows the splash centred on the screen for `seconds` (monotonic, the windows stay responsive),
// closes it, then shows `main_window`. With `seconds` 0 the splash is skipped.
void ShowSplashThenMain(QWidget& main_window, double seconds);

}  // namespace bw
