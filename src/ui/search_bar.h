// The main window's search bar: the box, the field to search, Back and Forward, the option that
// lists only the hits, and a note that tells what a step found without a message box. The bar
// works from the keyboard alone: it takes the focus when it opens, Enter and F3 step forward,
// Shift with either steps back, Esc closes it, and the focus stays in the box meanwhile.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <optional>

#include "ui/list_search.h"

namespace bw {

class SearchBar : public QToolBar {
  Q_OBJECT

 public:
  // `back` and `forward` are the main window's tools of the two steps; the bar shows them.
  SearchBar(QAction* back, QAction* forward, QWidget* parent = nullptr);

  QLineEdit* Box() const { return box_; }
  QComboBox* Field() const { return field_; }
  QCheckBox* HitsOnly() const { return hits_only_; }
  QLabel* Note() const { return note_; }

  SearchQuery Query() const;
  // The query whose hits alone the list shows: nothing while the option is off, the bar is
  // closed or the box is empty.
  std::optional<SearchQuery> HitsFilter() const;

  // Shows the bar and puts the focus in the box with its text selected, so typing replaces it.
  void Open();
  // Tells what the last step came to; the typed text stays as it is.
  void ShowOutcome(SearchOutcome outcome, bool backward);
  // The box turns to the not-found look (tests read it).
  bool ShowsNotFound() const { return not_found_; }

 signals:
  void stepRequested(bool backward);
  // Esc: the owner hides the bar and gives the focus back to the list.
  void closeRequested();
  // HitsFilter() changed: the option was switched, the field changed, the bar opened or closed,
  // or the typing paused.
  void hitsFilterChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ClearNote();
  void SetNotFound(bool on);

  QLineEdit* box_;
  QComboBox* field_;
  QCheckBox* hits_only_;
  QLabel* note_;
  bool not_found_ = false;
  // Listing only the hits reads every row: it waits until the typing pauses.
  QTimer typing_pause_;
};

}  // namespace bw
