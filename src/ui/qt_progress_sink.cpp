#include "ui/qt_progress_sink.h"

#include <algorithm>
#include <utility>

#include "text/lang_text.h"

namespace bw {

void QtProgressSink::AddTask(const std::string& key) {
  Push(Kind::Task, 0, LangText(key));
}
void QtProgressSink::SetAction(const std::string& key, const std::string& path) {
  Push(Kind::Files, 1, ReplacePlaceholder(LangText(key), "%FILENAME%", path));
}
void QtProgressSink::SetFile(const std::string& path) {
  Push(Kind::Files, 1, path);
}
void QtProgressSink::SetMax(int64_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Under one lock, so the bar is shown before any maximum whatever other threads report.
  if (!full_view_) {
    full_view_ = true;
    Append({Kind::FullView, 0, {}, 0});
  }
  Append({Kind::Max, max, {}, 0});
}
void QtProgressSink::SetValue(int64_t value) {
  Push(Kind::Value, value, {});
}

void QtProgressSink::SetTotals(int64_t files, int64_t bytes) {
  Push(Kind::Totals, files, {}, bytes);
}
void QtProgressSink::SetDone(int64_t files, int64_t bytes) {
  Push(Kind::Done, files, {}, bytes);
}

void QtProgressSink::Push(Kind kind, int64_t number, std::string text, int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Append({kind, number, std::move(text), bytes});
}

void QtProgressSink::Append(Report report) {
  if (report.kind == Kind::Task) {
    // A stage change keeps its place, and what comes after it never folds into the stage before:
    // the pane starts counting again at each stage.
    pending_.push_back(std::move(report));
    stage_begin_ = pending_.size();
  } else {
    // A stage holds at most one report of each kind, so this looks at a handful at most. The
    // merged report moves to where the latest one came: the pane clamps a value to the maximum
    // it has and restarts what is done at new totals, so the kinds must cross in the order of
    // their latest reports.
    const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(stage_begin_);
    const auto same =
        std::find_if(begin, pending_.end(), [&](const Report& r) { return r.kind == report.kind; });
    if (same != pending_.end()) {
      if (report.kind == Kind::Files) {
        report.number += same->number;
        if (report.text.empty()) report.text = std::move(same->text);
      }
      pending_.erase(same);
    }
    pending_.push_back(std::move(report));
  }
  if (!posted_) {
    posted_ = true;
    QMetaObject::invokeMethod(this, &QtProgressSink::Deliver, Qt::QueuedConnection);
  }
}

void QtProgressSink::Deliver() {
  std::vector<Report> reports;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reports.swap(pending_);
    stage_begin_ = 0;
    posted_ = false;
  }
  for (const Report& r : reports) {
    switch (r.kind) {
      case Kind::Task:
        emit taskAdded(QString::fromStdString(r.text));
        break;
      case Kind::Files:
        emit filesReported(r.number, QString::fromStdString(r.text));
        break;
      case Kind::Max:
        emit maxSet(r.number);
        break;
      case Kind::Value:
        emit valueSet(r.number);
        break;
      case Kind::FullView:
        emit fullViewAsked();
        break;
      case Kind::Totals:
        emit totalsSet(r.number, r.bytes);
        break;
      case Kind::Done:
        emit doneSet(r.number, r.bytes);
        break;
    }
  }
}

}  // namespace bw
