/*
 * Draws the splash window in code: a vertical blue gradient, an icon, the application name, a
 * one-line description and the version, at a fixed 420 by 220 size centred on the primary screen.
 * ShowSplashThenMain keeps it up while events are processed, then shows the main window.
 */
#include "ui/frm_splash.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "text/lang_text.h"
#include "ui/image_list.h"
#include "ui/task_runner.h"

namespace bw {

FrmSplash::FrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("FrmSplash");
  setFixedSize(420, 220);
  // geometry() rather than availableGeometry() centres the splash on the whole screen. With no
  // primary screen, it stays where Qt places it.
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // For example, a 1920 x 1080 screen at the origin gives x = 750 and y = 430.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void FrmSplash::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0, QColor(38, 72, 160));
  background.setColorAt(1, QColor(16, 32, 84));
  p.fillRect(rect(), background);
  p.drawPixmap(28, 30, ImageIcon("pGreen").pixmap(48, 48));
  QFont title = font();
  title.setPointSize(26);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  // The title starts at 92, right of the 48-pixel icon drawn at x 28. Its width of width() - 110
  // ends it 18 pixels from the right edge.
  p.drawText(QRect(92, 26, width() - 110, 56), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromStdString(AppName()));
  QFont small = font();
  small.setPointSize(10);
  p.setFont(small);
  p.setPen(QColor(210, 220, 245));
  p.drawText(QRect(28, 100, width() - 56, 60), Qt::AlignLeft | Qt::TextWordWrap,
             "Watches folders for changes and keeps a second folder in step.");
  p.drawText(QRect(28, height() - 36, width() - 56, 20), Qt::AlignLeft,
             QString("Version ") + BW_VERSION_TEXT);
}

void ShowSplashThenMain(QWidget& main_window, double seconds) {
  // A zero or negative time skips the splash entirely.
  if (seconds > 0) {
    FrmSplash splash;
    splash.show();
    WaitProcessingEvents(seconds);
    // The splash lives on the stack, so it is closed here and destroyed on leaving the block,
    // before the main window appears.
    splash.close();
  }
  main_window.show();
}

}  // namespace bw
