// Forwards a worker's progress to the windows as queued signals. Reports that pile up while the
// window thread is busy are merged by kind within each stage (one signal for many files, one for
// many values), so a million files or actions never flood the event queue.
#pragma once

#include <QObject>
#include <QString>
#include <mutex>
#include <vector>

#include "platform/progress_sink.h"

namespace bw {

class QtProgressSink : public QObject, public ProgressSink {
  Q_OBJECT

 public:
  // Create it on the window thread; the signals are emitted there.
  QtProgressSink() = default;

  // Stages and actions come as message keys; the pane shows their texts.
  void AddTask(const std::string& key) override;
  void SetAction(const std::string& key, const std::string& path) override;
  void SetFile(const std::string& path) override;
  void SetMax(int64_t max) override;
  void SetValue(int64_t value) override;
  void SetTotals(int64_t files, int64_t bytes) override;
  void SetDone(int64_t files, int64_t bytes) override;

 signals:
  void taskAdded(const QString& text);
  // `count` files were reported; `last` is the last non-empty path among them ("" if none).
  void filesReported(qint64 count, const QString& last);
  void maxSet(qint64 max);
  void valueSet(qint64 value);
  void fullViewAsked();
  void totalsSet(qint64 files, qint64 bytes);
  void doneSet(qint64 files, qint64 bytes);

 private:
  enum class Kind { Task, Files, Max, Value, FullView, Totals, Done };
  struct Report {
    Kind kind;
    int64_t number = 0;
    std::string text;
    int64_t bytes = 0;  // Totals and Done
  };
  void Push(Kind kind, int64_t number, std::string text, int64_t bytes = 0);
  // With `mutex_` held.
  void Append(Report report);
  void Deliver();

  std::mutex mutex_;
  std::vector<Report> pending_;
  // Where the current stage's reports begin in `pending_`: after its last Task report.
  size_t stage_begin_ = 0;
  bool posted_ = false;
  bool full_view_ = false;  // the pane shows its bar from the first maximum on
};

}  // namespace bw
