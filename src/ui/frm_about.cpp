#include "ui/frm_about.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "text/lang_text.h"
#include "ui/frm_main_form.h"
#include "ui/maker_pages.h"
#include "ui/program_icon.h"

namespace bw {

namespace {

// Sizes are laid down for 96 dots per inch and grow with the screen's resolution.
int Scaled(int size, const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  // The size grows by (dpi - 96) percent: 80 at 144 dpi gives 80 + 38.4, rounded to 118, and 96
  // dpi leaves it unchanged. Without any screen, 96 dpi is assumed.
  return static_cast<int>(std::lround(size + size * (dpi - 96.0) / 100.0));
}

QFrame* Separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* TextLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // Plain text shows language strings literally, with no markup; word wrap lets long texts take
  // more lines within the fixed width.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

std::string FrmAbout::VersionLine(int major, int minor, int revision) {
  return LangText("TXT_VERSION") + " " + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(revision);
}

FrmAbout::FrmAbout(DocumentOpener& opener, QWidget* parent) : QDialog(parent), opener_(opener) {
  setObjectName("FrmAbout");
  // The family is applied only when installed; otherwise the inherited font stays. Child widgets
  // take the dialog's font.
  if (QFontDatabase::hasFamily("Tahoma")) {
    QFont tahoma = font();
    tahoma.setFamily("Tahoma");
    setFont(tahoma);
  }
  setWindowTitle(QString::fromStdString(ReplaceAppName(LangText("TXT_About"))));

  // The picture area: a white panel holding the texts, group by group.
  auto* picture = new QFrame(this);
  picture->setObjectName("picAbout");
  picture->setFrameShape(QFrame::StyledPanel);
  picture->setAutoFillBackground(true);
  QPalette white = picture->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, QColor(0x22, 0x22, 0x22));
  picture->setPalette(white);

  auto* icon = new QLabel(picture);
  icon->setObjectName("imgApp");
  icon->setPixmap(ProgramIcon().pixmap(40, 40));
  icon->setAlignment(Qt::AlignTop);

  QLabel* product =
      TextLabel(picture, "lblProduct", QString::fromStdString(LangText("TXT_APPNAME")));
  QFont product_font = font();
  product_font.setBold(true);
  // pointSizeF is -1 for a pixel-sized font; the name is then bold at its usual size. An 8-point
  // font becomes 12.
  if (product_font.pointSizeF() > 0) product_font.setPointSizeF(product_font.pointSizeF() * 1.5);
  product->setFont(product_font);
  QLabel* version = TextLabel(
      picture, "lblVersion",
      QString::fromStdString(VersionLine(BW_VERSION_MAJOR, BW_VERSION_MINOR, BW_VERSION_PATCH)));
  QLabel* copyright =
      TextLabel(picture, "lblCopyright", QString::fromStdString(LangText("TXT_COPYRIGHT")));
  QLabel* warning =
      TextLabel(picture, "lblWarning", QString::fromStdString(LangText("TXT_WARNING")));

  auto* link = new QLabel(picture);
  link->setObjectName("lblVisitUs");
  link->setTextFormat(Qt::RichText);
  link->setWordWrap(true);
  // The label renders rich text, so both the address and the caption are HTML-escaped before going
  // into the anchor.
  link->setText(QString("<a href=\"%1\">%2</a>")
                    .arg(QString(kMakerHomePage).toHtmlEscaped(),
                         QString::fromStdString(LangText("TXT_VISITUS")).toHtmlEscaped()));
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  link->setToolTip(kMakerHomePage);
  // Activation by mouse or keyboard goes through opener_, which must outlive the dialog.
  connect(link, &QLabel::linkActivated, this, [this] { opener_.OpenDocument(kMakerHomePage); });

  auto* heading_text = new QVBoxLayout;
  heading_text->setSpacing(2);
  heading_text->addWidget(product);
  heading_text->addWidget(version);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(icon, 0, Qt::AlignTop);
  heading->addLayout(heading_text, 1);

  auto* texts = new QVBoxLayout(picture);
  texts->setContentsMargins(12, 12, 12, 12);
  texts->setSpacing(8);
  texts->addLayout(heading);
  texts->addWidget(Separator(picture));
  texts->addWidget(copyright);
  texts->addWidget(warning);
  texts->addWidget(Separator(picture));
  texts->addWidget(link);
  // When the panel is taller than its texts, the stretch keeps them at the top.
  texts->addStretch(1);

  auto* ok = new QPushButton(QString::fromStdString(LangText("TXT_OK")), this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  ok->setMinimumSize(Scaled(80, *this), Scaled(25, *this));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  layout->addWidget(picture, 1);
  layout->addLayout(buttons);
  FrmMainForm::BoldOkButton(*this);

  // The window keeps its laid-down size unless a text needs more room: then it grows, never
  // clipping a line.
  const int width = std::max(Scaled(300, *this), layout->totalMinimumSize().width());
  const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                 : layout->totalSizeHint().height();
  setFixedSize(width, std::max(Scaled(270, *this), needed));
}

void ShowAbout(QWidget* parent, DocumentOpener& opener) {
  // exec blocks until OK or close; the dialog is destroyed on return.
  FrmAbout about(opener, parent);
  about.exec();
}

}  // namespace bw
