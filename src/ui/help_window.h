// The help viewer: a window of our own that shows the program's local HTML help pages, follows
// links between them, finds text in the shown page and hands web links to the desktop.
#pragma once

#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include "platform/document_opener.h"

namespace bw {

// Where a window whose client area would be `wanted` goes so that it lies wholly in `area` (a
// screen's available part) with its frame: moved in, and made smaller when it is too big.
QRect FitIntoArea(const QRect& wanted, const QRect& area, const QMargins& frame);

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // `contents_page` is the page the home button shows; `opener` takes every link that leaves
  // the help pages (web pages, mail).
  HelpWindow(const QString& contents_page, DocumentOpener& opener, QWidget* parent = nullptr);

  // Shows a local page, scrolled to `fragment` when one is given.
  void ShowPage(const QString& file, const QString& fragment = QString());
  // Keeps the window above `owner` and usable while `owner` runs modally (null: on its own).
  void SetOwner(QWidget* owner);
  // Centres the window over `reference`'s window, inside the screen that holds it (the primary
  // screen without a reference).
  void PlaceOver(const QWidget* reference);
  // Puts the keyboard in the find box with its text selected.
  void FocusFindBox();
  // Finds the next (or previous) occurrence in the shown page, wrapping round at its end.
  bool FindText(const QString& text, bool backward = false);

  // The shown page's file (without fragment); empty before the first page.
  QString CurrentFile() const;
  QTextBrowser* Browser() const { return browser_; }

 private:
  void FollowLink(const QUrl& link);
  void MarkFindResult(bool found);

  QString contents_page_;
  DocumentOpener& opener_;
  QTextBrowser* browser_ = nullptr;
  QLineEdit* find_box_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QPointer<QWidget> owner_;
};

}  // namespace bw
