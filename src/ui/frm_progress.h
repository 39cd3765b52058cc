// The progress pane of a running task: stage text, current file, file count, progress bar and a
// Cancel button; once a stage tells its totals, files and bytes done of them, the rate and the
// time left. It only shows what it is told; Cancel is reported to whoever runs the task.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "platform/progress_meter.h"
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
  // The files and bytes the current stage goes through, and how much of them is done.
  void SetTotals(qint64 files, qint64 bytes);
  void SetDone(qint64 files, qint64 bytes);
  // The clock the rate is measured by; a steady clock unless a test hands in its own.
  void SetClock(std::function<ProgressMeter::TimePoint()> clock) { clock_ = std::move(clock); }

  QString TaskText() const { return task_->text(); }
  QString CountText() const { return count_->text(); }
  QString BytesText() const { return bytes_->text(); }
  QString RateText() const { return rate_->text(); }
  // Of the current stage, 0 to 100: by bytes once they are known, else by the bar.
  int Percent() const;
  QString FileText() const { return file_->text(); }
  qint64 FileCount() const { return counter_; }
  QPushButton* CancelButton() const { return cancel_; }

 signals:
  void cancelRequested();
  void percentChanged(int percent);

 private:
  void ShowCount();
  void ShowPercent();

  OrvFrame* frame_;
  QLabel* task_;
  QLabel* file_;
  QLabel* total_label_;
  QProgressBar* bar_;
  QLabel* count_label_;
  QLabel* count_;
  QLabel* bytes_;
  QLabel* rate_;
  QPushButton* cancel_;
  qint64 counter_ = 0;
  // The bar takes int; big counts are scaled down to fit.
  qint64 max_ = 0;
  int shift_ = 0;
  qint64 value_ = 0;
  ProgressMeter meter_;
  std::function<ProgressMeter::TimePoint()> clock_ = [] {
    return std::chrono::steady_clock::now();
  };
  int percent_ = -1;
};

}  // namespace bw
