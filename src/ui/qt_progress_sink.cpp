#include "ui/qt_progress_sink.h"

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
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = !full_view_;
    full_view_ = true;
  }
  if (first) Push(Kind::FullView, 0, {});
  Push(Kind::Max, max, {});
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

void QtProgressSink::Push(Kind kind, int64_t number, const std::string& text, int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Merge with the report before when only the latest value matters; stage changes stay in order.
  if (!pending_.empty() && pending_.back().kind == kind) {
    Report& last = pending_.back();
    if (kind == Kind::Files) {
      last.number += number;
      if (!text.empty()) last.text = text;
      return;
    }
    if (kind == Kind::Max || kind == Kind::Value || kind == Kind::Done) {
      last.number = number;
      last.bytes = bytes;
      return;
    }
  }
  pending_.push_back({kind, number, text, bytes});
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
