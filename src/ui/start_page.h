// What the main window shows while no project is open: how to start (a new project or one saved
// before) and the recent projects as links that open them, all reachable with Tab and Enter.
#pragma once

#include <QCommandLinkButton>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <string>
#include <vector>

class QVBoxLayout;

namespace bw {

class StartPage : public QScrollArea {
  Q_OBJECT

 public:
  explicit StartPage(QWidget* parent = nullptr);

  // The recent project files, most recent first: one link each, in that order.
  void SetRecentFiles(const std::vector<std::string>& paths);

  QCommandLinkButton* NewButton() const { return new_; }
  QCommandLinkButton* OpenButton() const { return open_; }
  // The links of the recent projects, in the order given.
  const std::vector<QCommandLinkButton*>& RecentLinks() const { return recent_links_; }

 signals:
  void newRequested();
  void openRequested();
  // `path` is the recent entry as it was given (the program's own spelling of the path).
  void recentRequested(const QString& path);

 private:
  QCommandLinkButton* new_ = nullptr;
  QCommandLinkButton* open_ = nullptr;
  QLabel* recent_heading_ = nullptr;
  QLabel* no_recent_ = nullptr;
  QVBoxLayout* recent_box_ = nullptr;
  std::vector<QCommandLinkButton*> recent_links_;
};

}  // namespace bw
