/*
 * Builds the help window: a bar of back, forward and contents buttons and a find box over a
 * QTextBrowser whose own link handling is switched off, so every clicked link reaches FollowLink.
 * Local .html/.htm pages load in the browser, and every other link goes to the DocumentOpener. The
 * browser's history signals enable and disable back and forward, and its source change retitles
 * the window. Searching runs through FindText, which wraps once and colours the find box through
 * MarkFindResult. SetOwner and PlaceOver settle the window's owner and its place on screen, the
 * latter through FitIntoArea.
 */
#include "ui/help_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "text/lang_text.h"
#include "ui/image_list.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

// A caption without its keyboard mark ("&Help" gives "Help").
QString Plain(const char* key) {
  return QString::fromStdString(LangText(key)).remove('&');
}

// Makes a flat, auto-raised tool button; with `with_text` the tooltip doubles as its caption
// beside the icon, otherwise only the icon shows.
QToolButton* ToolButton(QWidget* parent, const char* name, const QIcon& icon, const QString& tip,
                        bool with_text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(icon);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  if (with_text) {
    button->setText(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  return button;
}

// Only the ending decides, in any letter case: "Topics.HTM" counts as a help page, "notes.txt"
// does not.
bool IsHelpPage(const QString& file) {
  return file.endsWith(".html", Qt::CaseInsensitive) || file.endsWith(".htm", Qt::CaseInsensitive);
}

}  // namespace

// The frame is taken off the area first, so the client rectangle must fit inside `inner`. Capping
// the size first keeps each clamp's upper bound at or above its lower one. The last allowed left
// is right - width + 1, since QRect's right is inclusive. Example: inner left 0 and right 999,
// wanted left 900 and width 300: the last left is 999 - 300 + 1 = 700, so the rectangle moves to
// 700.
QRect FitIntoArea(const QRect& wanted, const QRect& area, const QMargins& frame) {
  const QRect inner = area.marginsRemoved(frame);
  QRect fitted(wanted.topLeft(), wanted.size().boundedTo(inner.size()));
  fitted.moveLeft(std::clamp(fitted.left(), inner.left(), inner.right() - fitted.width() + 1));
  fitted.moveTop(std::clamp(fitted.top(), inner.top(), inner.bottom() - fitted.height() + 1));
  return fitted;
}

HelpWindow::HelpWindow(const QString& contents_page, DocumentOpener& opener, QWidget* parent)
    : QWidget(parent, Qt::Window), contents_page_(contents_page), opener_(opener) {
  setObjectName("HelpWindow");
  // Closing, Escape included, deletes the window.
  setAttribute(Qt::WA_DeleteOnClose);
  // Help left open must not keep the program running once its main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QString::fromStdString(AppTitle()));
  setWindowIcon(ImageIcon("pHelp"));

  QStyle* look = style();
  back_ = ToolButton(this, "HelpBack", look->standardIcon(QStyle::SP_ArrowBack), Plain("TXT_BACK"),
                     false);
  forward_ = ToolButton(this, "HelpForward", look->standardIcon(QStyle::SP_ArrowForward),
                        Plain("TXT_FORWARD"), false);
  QToolButton* home = ToolButton(this, "HelpContents", look->standardIcon(QStyle::SP_DirHomeIcon),
                                 Plain("TXT_Help"), true);
  auto* find_label = new QLabel(QString::fromStdString(LangText("TXT_SEARCHMNU")), this);
  find_box_ = new QLineEdit(this);
  find_box_->setObjectName("HelpFindBox");
  find_box_->setClearButtonEnabled(true);
  find_box_->setMinimumWidth(180);
  // The buddy sends focus to the find box when the label's keyboard mark is used; this caption
  // keeps its '&', unlike the Plain ones.
  find_label->setBuddy(find_box_);
  // These two reuse the Back and Forward captions, but they step through find hits, not through
  // page history.
  QToolButton* find_back =
      ToolButton(this, "HelpFindBack", ImageIcon("pUp"), Plain("TXT_BACK"), true);
  QToolButton* find_forward =
      ToolButton(this, "HelpFindForward", ImageIcon("pDown"), Plain("TXT_FORWARD"), true);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 4, 6, 4);
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(home);
  bar->addStretch(1);
  bar->addWidget(find_label);
  bar->addWidget(find_box_, 0);
  bar->addWidget(find_back);
  bar->addWidget(find_forward);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName("HelpBrowser");
  // Links are followed here: pages of the help stay in this window, the rest go to the desktop.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(bar);
  layout->addWidget(browser_, 1);
  // Default size only; PlaceOver may shrink it to fit the screen.
  resize(780, 600);

  // Both start disabled; from then on the browser's backwardAvailable and forwardAvailable signals
  // keep them in step with its history.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(home, &QToolButton::clicked, this, [this] { ShowPage(contents_page_); });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
  // A page without a title falls back to the program title.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QString::fromStdString(AppTitle()) : title);
  });
  connect(find_box_, &QLineEdit::returnPressed, this, [this] { FindText(find_box_->text()); });
  // Editing the text drops the red mark of a failed search until the next search.
  connect(find_box_, &QLineEdit::textEdited, this, [this] { MarkFindResult(true); });
  connect(find_forward, &QToolButton::clicked, this, [this] { FindText(find_box_->text()); });
  connect(find_back, &QToolButton::clicked, this, [this] { FindText(find_box_->text(), true); });

  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, &HelpWindow::FocusFindBox);
  auto* find_next = new QShortcut(QKeySequence::FindNext, this);
  connect(find_next, &QShortcut::activated, this, [this] { FindText(find_box_->text()); });
  auto* find_previous = new QShortcut(QKeySequence::FindPrevious, this);
  connect(find_previous, &QShortcut::activated, this,
          [this] { FindText(find_box_->text(), true); });
  auto* go_back = new QShortcut(QKeySequence::Back, this);
  connect(go_back, &QShortcut::activated, browser_, &QTextBrowser::backward);
  auto* go_forward = new QShortcut(QKeySequence::Forward, this);
  connect(go_forward, &QShortcut::activated, browser_, &QTextBrowser::forward);
  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

// setSource records the page in the browser's history, so back and forward reach it; with an empty
// fragment the URL has no '#'.
void HelpWindow::ShowPage(const QString& file, const QString& fragment) {
  QUrl url = QUrl::fromLocalFile(file);
  if (!fragment.isEmpty()) url.setFragment(fragment);
  browser_->setSource(url);
}

void HelpWindow::SetOwner(QWidget* owner) {
  // The owner is kept as its top-level window, in a QPointer that turns null once that window is
  // destroyed.
  owner_ = owner ? owner->window() : nullptr;
  // A dialog that runs modally blocks every window outside its own family; as a transient of
  // the dialog the help stays readable while the dialog waits.
  QWindow* owner_handle = owner_ ? owner_->windowHandle() : nullptr;
  // Creates the native window now, so windowHandle() is not null and the transient parent can be
  // set even before the first show.
  winId();
  if (QWindow* handle = windowHandle()) handle->setTransientParent(owner_handle);
}

// The screen is chosen in this order: the one under the middle of the anchor's frame, then the
// anchor's own screen, then the primary; with no screen at all the window stays where it is.
void HelpWindow::PlaceOver(const QWidget* reference) {
  const QWidget* anchor = reference ? reference->window() : nullptr;
  QScreen* screen = nullptr;
  // A window lying across two screens belongs to the one under its middle.
  if (anchor) screen = QGuiApplication::screenAt(anchor->frameGeometry().center());
  if (!screen && anchor) screen = anchor->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame is known only once the window shows; the anchor's is the best guess before.
  QMargins frame;
  if (isVisible()) {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // Each margin is the gap between the frame edge and the client edge, e.g. frame left 100 and
    // client left 108 give a left margin of 8.
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  } else if (anchor) {
    const QRect outer = anchor->frameGeometry();
    const QRect inner = anchor->geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  QRect wanted(QPoint(), size());
  // Centred on a visible anchor's client area; a hidden or absent anchor centres it in the
  // screen's available area instead.
  wanted.moveCenter(anchor && anchor->isVisible() ? anchor->geometry().center()
                                                  : screen->availableGeometry().center());
  setGeometry(FitIntoArea(wanted, screen->availableGeometry(), frame));
}

void HelpWindow::FocusFindBox() {
  find_box_->setFocus(Qt::ShortcutFocusReason);
  find_box_->selectAll();
}

// find searches from the browser's cursor and moves it to the hit, so repeated calls walk through
// the page. When nothing lies between the cursor and the end (the start, going backward), the
// cursor jumps to the other end and one more search runs, so a single call wraps at most once.
// Empty text finds nothing but clears the red mark.
bool HelpWindow::FindText(const QString& text, bool backward) {
  if (text.isEmpty()) {
    MarkFindResult(true);
    return false;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  bool found = browser_->find(text, flags);
  if (!found) {
    QTextCursor cursor = browser_->textCursor();
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    browser_->setTextCursor(cursor);
    found = browser_->find(text, flags);
  }
  MarkFindResult(found);
  return found;
}

QString HelpWindow::CurrentFile() const {
  const QUrl source = browser_->source();
  // The fragment is dropped, so two anchors in one page give the same file.
  return source.isEmpty() ? QString() : source.adjusted(QUrl::RemoveFragment).toLocalFile();
}

void HelpWindow::FollowLink(const QUrl& link) {
  // Resolved against the shown page, so a relative "topic.html#part" becomes a file URL in that
  // page's folder.
  const QUrl target = browser_->source().resolved(link);
  if (target.isLocalFile() && IsHelpPage(target.toLocalFile())) {
    // A page missing from an incomplete installation leaves the current page in view.
    if (QFileInfo(target.toLocalFile()).isFile()) browser_->setSource(target);
    return;
  }
  // A local file that is no help page goes as a native path through PathFromQt; any other URL,
  // such as http or mailto, goes as its full text.
  opener_.OpenDocument(target.isLocalFile() ? PathFromQt(target.toLocalFile())
                                            : target.toString().toStdString());
}

void HelpWindow::MarkFindResult(bool found) {
  // An empty style sheet restores the default look; a failed search gets a pale red background.
  find_box_->setStyleSheet(found ? QString() : QString("QLineEdit { background: #ffe1e1; }"));
}

}  // namespace bw
