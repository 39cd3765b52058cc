/*
 * Paints the group box: the whole widget filled with the back colour, a grey rounded border whose
 * top edge runs through the middle of the caption line, and the caption drawn over a gap cut into
 * that edge. Each setter stores its value and asks for a repaint. A font change also repaints,
 * since the text height sets both the border's top and ClientTop.
 */
#include "ui/orv_frame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace bw {

OrvFrame::OrvFrame(QWidget* parent)
    : QWidget(parent),
      fore_color_(palette().color(QPalette::ButtonText)),
      back_color_(palette().color(QPalette::Button)) {}

void OrvFrame::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void OrvFrame::SetForeColor(const QColor& color) {
  fore_color_ = color;
  update();
}

void OrvFrame::SetBackColor(const QColor& color) {
  back_color_ = color;
  update();
}

int OrvFrame::CaptionHeight() const {
  return QFontMetrics(font()).height();
}

void OrvFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) update();
  QWidget::changeEvent(event);
}

void OrvFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.fillRect(rect(), back_color_);
  const QFontMetrics metrics(font());
  const int w = metrics.horizontalAdvance(caption_);
  const int h = metrics.height();
  // Half the text height plus one: a 16-pixel font gives 9, so the top edge passes through the
  // caption's middle.
  const int top = h / 2 + 1;

  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QColor(170, 170, 170));
  p.setBrush(Qt::NoBrush);
  // The half-pixel offsets put the one-pixel antialiased line on pixel centres, so it stays sharp.
  p.drawRoundedRect(QRectF(1.5, top + 0.5, width() - 3, height() - top - 2), 5, 5);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (caption_.isEmpty()) return;
  // The caption interrupts the border line behind it.
  p.setPen(QPen(back_color_, 3));
  // Spans x 17 to w + 21, the same columns as the text rectangle below, with a pen wide enough to
  // cover the border line.
  p.drawLine(17, top, w + 21, top);
  p.setPen(QColor(3, 54, 207));
  p.drawText(QRect(17, 1, w + 4, h), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
             caption_);
}

}  // namespace bw
