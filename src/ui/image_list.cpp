/*
 * Turns image keys into icons. The five status colour keys get a shaded dot drawn on the spot, the
 * tool keys map through a table to the current style's standard pictures, and any other key gives
 * a null icon. StatusIcon draws its four dots once, in function-local statics, and returns
 * references to them, so every caller shares the same icon objects.
 */
#include "ui/image_list.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace bw {

namespace {

// Draws the dot at 16 and 32 pixels into one icon, so the better size can be picked where it is
// shown. The margin is an eighth of the side: at 16 the circle is 12 pixels wide starting at
// (2,2), at 32 it is 24 wide starting at (4,4). The highlight sits above and left of the centre,
// and the outline is a sixteenth of the side thick.
QIcon Dot(const QColor& colour) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal m = size / 8.0;
    QRadialGradient shade(QPointF(size * 0.4, size * 0.35), size * 0.6);
    shade.setColorAt(0, colour.lighter(160));
    shade.setColorAt(1, colour);
    p.setBrush(shade);
    p.setPen(QPen(colour.darker(150), size / 16.0));
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    // The painter has to finish with the pixmap before the pixmap is added to the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QColor StatusColour(const QString& key) {
  if (key == "pGray") return QColor(150, 150, 150);
  if (key == "pBlue") return QColor(30, 90, 220);
  if (key == "pGreen") return QColor(30, 170, 60);
  if (key == "pRed") return QColor(215, 40, 40);
  if (key == "pMagenta") return QColor(200, 40, 200);
  // An invalid colour marks a key that names no status colour; ImageIcon tests it with isValid.
  return {};
}

}  // namespace

QIcon ImageIcon(const QString& key) {
  if (QColor c = StatusColour(key); c.isValid()) return Dot(c);
  QStyle* style = QApplication::style();
  static const struct {
    const char* key;
    QStyle::StandardPixmap pixmap;
  } kTools[] = {
      {"pNew", QStyle::SP_FileIcon},
      {"pOpen", QStyle::SP_DialogOpenButton},
      {"pSave", QStyle::SP_DialogSaveButton},
      {"pRun", QStyle::SP_MediaPlay},
      {"pStop", QStyle::SP_MediaStop},
      {"pRefresh", QStyle::SP_BrowserReload},
      {"pProject", QStyle::SP_FileDialogDetailedView},
      {"pSearch", QStyle::SP_FileDialogContentsView},
      {"pShow", QStyle::SP_FileDialogListView},
      {"pOptions", QStyle::SP_ComputerIcon},
      {"pHelp", QStyle::SP_DialogHelpButton},
      {"pUp", QStyle::SP_ArrowUp},
      {"pDown", QStyle::SP_ArrowDown},
  };
  for (const auto& t : kTools) {
    if (key == QLatin1String(t.key)) return style->standardIcon(t.pixmap);
  }
  return {};
}

const QIcon& StatusIcon(FileStatus status) {
  // Each icon is made on the first call and kept; None falls out of the switch and gets the null
  // icon.
  static const QIcon none;
  static const QIcon nothing = Dot(StatusColour("pGray"));
  static const QIcon changed = Dot(StatusColour("pBlue"));
  static const QIcon added = Dot(StatusColour("pGreen"));
  static const QIcon deleted = Dot(StatusColour("pRed"));
  switch (status) {
    case FileStatus::Unchanged:
      return nothing;
    case FileStatus::Changed:
      return changed;
    case FileStatus::New:
      return added;
    case FileStatus::Deleted:
      return deleted;
    case FileStatus::None:
      break;
  }
  return none;
}

}  // namespace bw
