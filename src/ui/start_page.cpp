#include "ui/start_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "text/lang_text.h"
#include "ui/image_list.h"
#include "ui/program_icon.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

// A button's text reads "&" as the mark of its access key; a file name means it literally.
QString Literal(QString text) {
  return text.replace('&', "&&");
}

// A command link draws its panel only under the mouse. Here the focus draws it too: otherwise Tab
// would move through the page without showing where it is.
class StartLink final : public QCommandLinkButton {
 public:
  using QCommandLinkButton::QCommandLinkButton;

 protected:
  void initStyleOption(QStyleOptionButton* option) const override {
    QCommandLinkButton::initStyleOption(option);
    if (hasFocus()) option->state |= QStyle::State_MouseOver;
  }
};

QCommandLinkButton* MakeLink(const QString& title, const QString& description, const QIcon& icon,
                             QWidget* parent) {
  auto* link = new StartLink(title, description, parent);
  link->setIcon(icon);
  // Outside a dialog a button ignores Enter unless told otherwise; here Enter is the natural key.
  link->setAutoDefault(true);
  return link;
}

}  // namespace

StartPage::StartPage(QWidget* parent) : QScrollArea(parent) {
  setObjectName("StartPage");
  setFrameShape(QFrame::NoFrame);
  // A small window still reaches every link by scrolling (and Tab scrolls to the focused one).
  setWidgetResizable(true);

  auto* page = new QWidget(this);
  auto* centre = new QHBoxLayout(page);
  auto* column = new QVBoxLayout();
  centre->addStretch(1);
  centre->addLayout(column, 4);
  centre->addStretch(1);
  column->setSpacing(8);
  column->addStretch(1);

  auto* heading = new QLabel(QString::fromStdString(AppTitle()), page);
  heading->setObjectName("StartHeading");
  QFont large = heading->font();
  large.setPointSizeF(large.pointSizeF() * 1.8);
  large.setBold(true);
  heading->setFont(large);
  auto* logo = new QLabel(page);
  logo->setPixmap(ProgramIcon().pixmap(48, 48));
  auto* title_row = new QHBoxLayout();
  title_row->addWidget(logo);
  title_row->addWidget(heading, 1);
  column->addLayout(title_row);

  auto* hint = new QLabel(Text("TXT_START_HINT"), page);
  hint->setObjectName("StartHint");
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addSpacing(8);

  new_ = MakeLink(Text("TXT_NEW"), Text("TXT_START_NEW"), ImageIcon("pNew"), page);
  new_->setObjectName("StartNew");
  open_ = MakeLink(Text("TXT_Open"), Text("TXT_START_OPEN"), ImageIcon("pOpen"), page);
  open_->setObjectName("StartOpen");
  column->addWidget(new_);
  column->addWidget(open_);
  connect(new_, &QAbstractButton::clicked, this, &StartPage::newRequested);
  connect(open_, &QAbstractButton::clicked, this, &StartPage::openRequested);
  column->addSpacing(16);

  recent_heading_ = new QLabel(page);
  recent_heading_->setObjectName("StartRecentHeading");
  QFont bold = recent_heading_->font();
  bold.setBold(true);
  recent_heading_->setFont(bold);
  column->addWidget(recent_heading_);
  no_recent_ = new QLabel(Text("TXT_START_NO_RECENT"), page);
  no_recent_->setObjectName("StartNoRecent");
  column->addWidget(no_recent_);
  recent_box_ = new QVBoxLayout();
  recent_box_->setSpacing(0);
  column->addLayout(recent_box_);
  column->addStretch(2);

  setWidget(page);
  // Whoever puts the focus on the page means its first choice.
  setFocusProxy(new_);
  SetRecentFiles({});
}

void StartPage::SetRecentFiles(const std::vector<std::string>& paths) {
  for (QCommandLinkButton* link : recent_links_) {
    // A link may be the one whose click led here: it goes once its signal has returned.
    link->hide();
    recent_box_->removeWidget(link);
    link->deleteLater();
  }
  recent_links_.clear();
  QWidget* page = widget();
  for (const std::string& path : paths) {
    const QString shown = PathToQt(path);
    const QFileInfo info(shown);
    auto* link = MakeLink(Literal(info.fileName()), info.path(), ProgramIcon(), page ? page : this);
    link->setObjectName("StartRecent");
    link->setToolTip(shown);
    connect(link, &QAbstractButton::clicked, this, [this, shown] { emit recentRequested(shown); });
    recent_box_->addWidget(link);
    recent_links_.push_back(link);
  }
  // Links made later than the window's toolbars would come after them in the focus chain.
  QWidget* before = open_;
  for (QCommandLinkButton* link : recent_links_) {
    setTabOrder(before, link);
    before = link;
  }
  // With links, the heading's access key (Alt+R) goes to the first of them.
  const QString heading = Text("TXT_Recentfiles");
  if (recent_links_.empty()) {
    recent_heading_->setText(QString(heading).remove('&'));
    recent_heading_->setBuddy(nullptr);
  } else {
    recent_heading_->setText(heading);
    recent_heading_->setBuddy(recent_links_.front());
  }
  no_recent_->setVisible(recent_links_.empty());
}

}  // namespace bw
