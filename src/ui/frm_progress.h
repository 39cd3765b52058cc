// The progress pane of a running task: stage text, current file, file count, progress bar and a
// Cancel button. It only shows what it is told; Cancel is reported to whoever runs the task.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "ui/orv_frame.h"

namespace bw {

// The task a progress pane reports on.
enum class TaskKind { Check = 0, Sync = 1 };

class Frm_Progress : public QWidget {
  Q_OBJECT

 public:
  explicit Frm_Progress(QWidget* parent = nullptr);

  TaskKind setAction = TaskKind::Check;
  bool SetActive = true;
  int WindowID = 0;

  void AddTask(const QString& text);
  void setFile(const QString& text);
  // `count` files reported at once; `last` the last non-empty path among them.
  void AddFiles(qint64 count, const QString& last);
  void setMax(qint64 max);
  void setValue(qint64 value);
  void FullView();

  QString TaskText() const { return task_->text(); }
  QString FileText() const { return file_->text(); }
  qint64 FileCount() const { return counter_; }
  QPushButton* CancelButton() const { return cancel_; }

 signals:
  void cancelRequested();

 private:
  void ShowCount();

  OrvFrame* frame_;
  QLabel* task_;
  QLabel* file_;
  QLabel* total_label_;
  QProgressBar* bar_;
  QLabel* count_;
  QPushButton* cancel_;
  qint64 counter_ = 0;
  // The bar takes int; big counts are scaled down to fit.
  qint64 max_ = 0;
  int shift_ = 0;
};

}  // namespace bw
