// The line above a content window's list: which display filter is active and how many files it
// shows, and the folder the list is limited to with a button that lifts the limit.
#pragma once

#include <QWidget>
#include <string>

#include "project/project_state.h"

class QLabel;
class QPushButton;

namespace bw {

// "Changed files: 12": the view's name and its file count.
std::string ListCountText(FileView view, int count);
// What an empty list says instead of nothing: "No deleted files".
std::string ListEmptyText(FileView view);

class ListFilterLine : public QWidget {
  Q_OBJECT

 public:
  explicit ListFilterLine(QWidget* parent = nullptr);

  // `folder`: the full path the list is limited to; empty for none.
  void Show(FileView view, int count, const std::string& folder);
  QString Text() const;

 signals:
  // The user asked to list every folder again.
  void clearFolderRequested();

 private:
  QLabel* filter_;
  QLabel* folder_;
  QPushButton* clear_;
};

}  // namespace bw
