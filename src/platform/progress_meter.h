// Rate and time left of a task whose totals are known, from what it has done and when. The times
// are the caller's (a steady clock), so the engine never reads a clock for it and tests hand in
// their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bw {

class ProgressMeter {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A new task: nothing known, nothing done.
  void Reset();
  // The totals of the task; the rate is measured from `now` on.
  void SetTotals(TimePoint now, int64_t files, int64_t bytes);
  void SetDone(TimePoint now, int64_t files, int64_t bytes);

  bool HasTotals() const { return has_totals_; }
  int64_t FilesTotal() const { return files_total_; }
  int64_t BytesTotal() const { return bytes_total_; }
  int64_t FilesDone() const { return files_done_; }
  int64_t BytesDone() const { return bytes_done_; }

  // Bytes per second since the totals came; none before a second has passed with bytes done,
  // since a rate from a few milliseconds says nothing.
  std::optional<double> BytesPerSecond() const;
  // Whole seconds still to go at the rate so far (by bytes, or by files for a task that moves no
  // bytes); none while there is no rate.
  std::optional<int64_t> SecondsLeft() const;

 private:
  double Elapsed() const;

  bool has_totals_ = false;
  int64_t files_total_ = 0;
  int64_t bytes_total_ = 0;
  int64_t files_done_ = 0;
  int64_t bytes_done_ = 0;
  TimePoint start_{};
  TimePoint last_{};
};

// "45 s", "2:05", "1:02:03": a duration as people read a countdown.
std::string DurationText(int64_t seconds);

}  // namespace bw
