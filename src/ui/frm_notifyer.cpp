#include "ui/frm_notifyer.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "text/lang_text.h"
#include "ui/cls_notifyer.h"
#include "ui/image_list.h"
#include "ui/popup_motion.h"
#include "ui/program_icon.h"

namespace bw {

namespace {

// The background picture's size in pixels; the popup follows it unless the counts need more room.
constexpr int kBackgroundWidth = 240;
constexpr int kBackgroundHeight = 56;
constexpr int kGap = 5;  // margin and spacing of the icons and labels
constexpr int kIconSize = 16;
constexpr int kMinimumLabelWidth = 20;
const QColor kOuterLine(222, 177, 74);

struct PartLook {
  const char* image;
  const char* hint;
};
// In the order of the summary text.
constexpr PartLook kPartLooks[FrmNotifyer::kParts] = {
    {"pGray", "TXT_NO_CHANGE"},           {"pBlue", "TXT_EDIT_FILES"},
    {"pGreen", "TXT_ADDED_FILES"},        {"pRed", "TXT_DELETED_FILES"},
    {"pMagenta", "TXT_DUPLICATED_FILES"},
};

}  // namespace

class FrmNotifyer::SurfaceWidget : public QWidget {
 public:
  explicit SurfaceWidget(FrmNotifyer& form) : QWidget(&form), form_(form) {
    setObjectName("PBox");
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter p(this);
    const int w = width();
    const int h = height();
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, QColor(255, 252, 243));
    background.setColorAt(1, QColor(247, 233, 196));
    p.fillRect(rect(), background);

    p.drawPixmap(kGap, 7, ProgramIcon().pixmap(kIconSize, kIconSize));
    QFont title = font();
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(70, 55, 20));
    p.drawText(QRect(kGap + kIconSize + kGap, 5, w - 2 * kIconSize, 20),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(AppName()));
    p.setPen(QColor(234, 212, 150));
    p.drawLine(kGap, 28, w - kGap - 1, 28);

    // Two outlines: the gold one on the edge, a white one just inside it.
    p.setPen(kOuterLine);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(Qt::white);
    p.drawRect(1, 1, w - 3, h - 3);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    form_.Clicked();
  }

 private:
  FrmNotifyer& form_;
};

FrmNotifyer::FrmNotifyer(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName("FrmNotifyer");
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The main window may be hidden in the notification area: closing the popup then must not
  // look like closing the program's last window.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(Qt::NoFocus);

  surface_ = new SurfaceWidget(*this);
  surface_->setFixedSize(kBackgroundWidth, kBackgroundHeight);
  for (int i = 0; i < kParts; ++i) {
    icons_[i] = new QLabel(surface_);
    icons_[i]->setObjectName(QString("Image%1").arg(i));
    icons_[i]->setPixmap(ImageIcon(kPartLooks[i].image).pixmap(kIconSize, kIconSize));
    icons_[i]->setToolTip(QString::fromStdString(LangText(kPartLooks[i].hint)));
    labels_[i] = new QLabel(surface_);
    labels_[i]->setObjectName(QString("Label%1").arg(i));
    labels_[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labels_[i]->setToolTip(icons_[i]->toolTip());
  }
  resize(surface_->size());

  tmrAlert.setObjectName("tmrAlert");
  tmrAlert.setSingleShot(true);
  connect(&tmrAlert, &QTimer::timeout, this, &FrmNotifyer::AlertTimeUp);
}

FrmNotifyer::~FrmNotifyer() = default;

void FrmNotifyer::setNotifyer(ClsNotifyer* notifier) {
  if (notifier == notifier_) return;
  ClsNotifyer* previous = notifier_;
  notifier_ = notifier;
  if (notifier_) notifier_->setParent(this);
  delete previous;
}

void FrmNotifyer::Results(const std::string& text) {
  parts_.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    parts_.push_back(
        text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (int i = 0; i < kParts; ++i) {
    labels_[i]->setText(i < static_cast<int>(parts_.size())
                            ? QString::fromStdString(parts_[static_cast<std::size_t>(i)])
                            : QString());
  }
}

int FrmNotifyer::Repaint() {
  const int height = kBackgroundHeight;
  const int icon_top = height - kGap - kIconSize;
  const QFontMetrics metrics(labels_[0]->font());
  const int label_height = metrics.height();
  int x = kGap;
  for (int i = 0; i < kParts; ++i) {
    icons_[i]->setGeometry(x, icon_top, kIconSize, kIconSize);
    x += kIconSize + kGap;
    // A narrow number gets a fixed width so short counts line up; a wide one is never cut.
    const int width = std::max(metrics.horizontalAdvance(labels_[i]->text()), kMinimumLabelWidth);
    labels_[i]->setGeometry(x, icon_top + (kIconSize - label_height) / 2, width, label_height);
    x += width + kGap;
  }
  // The background picture sets the width, unless large counts need more.
  const int width = std::max(kBackgroundWidth, x + 2);
  surface_->setFixedSize(width, height);
  surface_->update();
  const QScreen* on = screen();
  const double twips_per_pixel = PopupMotion::TwipsPerPixel(on ? on->logicalDotsPerInch() : 96.0);
  return static_cast<int>(std::lround(width * twips_per_pixel));
}

void FrmNotifyer::Clicked() {
  if (on_click_) on_click_();
}

void FrmNotifyer::AlertTimeUp() {
  tmrAlert.stop();
  if (notifier_) notifier_->CloseMe();
}

}  // namespace bw
