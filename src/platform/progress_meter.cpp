/*
 * Tracks progress against totals, estimates the rate and the time left, and formats a duration as
 * text. SetTotals zeroes the counts and starts the clock. Each SetDone then records the counts so
 * far and the time, and the estimates use the span between the two calls.
 */
#include "platform/progress_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bw {

namespace {

// The rate and the time left stay empty until this many seconds separate SetTotals from the latest
// SetDone.
constexpr double kMinimumSeconds = 1.0;

}  // namespace

void ProgressMeter::Reset() {
  *this = ProgressMeter();
}

void ProgressMeter::SetTotals(TimePoint now, int64_t files, int64_t bytes) {
  has_totals_ = true;
  // Negative counts are taken as zero.
  files_total_ = std::max<int64_t>(files, 0);
  bytes_total_ = std::max<int64_t>(bytes, 0);
  files_done_ = 0;
  bytes_done_ = 0;
  start_ = now;
  last_ = now;
}

void ProgressMeter::SetDone(TimePoint now, int64_t files, int64_t bytes) {
  files_done_ = std::max<int64_t>(files, 0);
  bytes_done_ = std::max<int64_t>(bytes, 0);
  // Clamped to start_, so Elapsed is never negative.
  last_ = std::max(now, start_);
}

double ProgressMeter::Elapsed() const {
  return std::chrono::duration<double>(last_ - start_).count();
}

std::optional<double> ProgressMeter::BytesPerSecond() const {
  const double seconds = Elapsed();
  if (!has_totals_ || seconds < kMinimumSeconds || bytes_done_ <= 0) return std::nullopt;
  return static_cast<double>(bytes_done_) / seconds;
}

std::optional<int64_t> ProgressMeter::SecondsLeft() const {
  const double seconds = Elapsed();
  if (!has_totals_ || seconds < kMinimumSeconds) return std::nullopt;
  // A file list of empty files, or deletions only, is measured by files.
  const bool by_bytes = bytes_total_ > 0;
  const double done = static_cast<double>(by_bytes ? bytes_done_ : files_done_);
  const double total = static_cast<double>(by_bytes ? bytes_total_ : files_total_);
  if (done <= 0) return std::nullopt;
  // 250 of 1000 bytes in 10 s leaves 750 * 10 / 250 = 30 s. When done passes total, the time left
  // is 0.
  const double left = std::max(0.0, total - done) * seconds / done;
  return static_cast<int64_t>(std::ceil(left));
}

std::string DurationText(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  char text[48];
  const long long h = seconds / 3600;
  const long long m = (seconds / 60) % 60;
  const long long s = seconds % 60;
  // 3725 s gives "1:02:05", 125 s gives "2:05", and 7 s gives "7 s".
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
  } else if (m > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
  } else {
    std::snprintf(text, sizeof text, "%lld s", s);
  }
  return text;
}

}  // namespace bw
