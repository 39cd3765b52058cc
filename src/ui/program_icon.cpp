/*
 * Provides the program icon. The installed SVG is preferred when the host can read SVG and render
 * the file, and otherwise the same picture is drawn at six fixed sizes. The result is built once
 * in a function-local static, so every call returns the same icon.
 */
#include "ui/program_icon.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

namespace bw {

namespace {

// brindlewick.svg on its 64-unit grid.
QPixmap DrawProgramIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Scales the drawing so its coordinates are on the 64-unit grid; a size of 16 gives a scale of
  // 0.25.
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x26, 0x48, 0xa0));
  p.drawRoundedRect(QRectF(4, 14, 40, 30), 4, 4);
  p.setBrush(QColor(0x1e, 0xaa, 0x3c));
  p.drawRoundedRect(QRectF(20, 26, 40, 30), 4, 4);
  QPainterPath tick;
  tick.moveTo(30, 41);
  tick.lineTo(36, 47);
  tick.lineTo(48, 34);
  QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
  return pixmap;
}

QIcon InstalledIcon() {
  // Without an SVG reader, the installed file is not tried at all.
  if (!QImageReader::supportedImageFormats().contains("svg")) return {};
  const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                              "icons/hicolor/scalable/apps/brindlewick.svg");
  if (path.isEmpty()) return {};
  QIcon icon(path);
  // A trial render at 32 pixels rejects a file that exists but cannot be drawn.
  if (icon.pixmap(32, 32).isNull()) return {};
  return icon;
}

}  // namespace

QIcon ProgramIcon() {
  static const QIcon icon = [] {
    QIcon installed = InstalledIcon();
    if (!installed.isNull()) return installed;
    QIcon drawn;
    // Qt then picks the stored pixmap closest to each size it needs.
    for (int size : {16, 22, 24, 32, 48, 64}) drawn.addPixmap(DrawProgramIcon(size));
    return drawn;
  }();
  return icon;
}

}  // namespace bw
