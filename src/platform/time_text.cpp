/*
 * Turns nanosecond file times and check stamps into local-time text through localtime_r; NowNs
 * gives the wall clock in the units file times use.
 */
#include "platform/time_text.h"

#include <chrono>
#include <cstdio>

namespace bw {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ModifiedText(int64_t mtime_ns) {
  std::time_t seconds = static_cast<std::time_t>(mtime_ns / 1000000000);
  // Division truncates toward zero: -1500000000 ns gives -1, but the second it lies in is -2.
  if (mtime_ns < 0 && mtime_ns % 1000000000 != 0) --seconds;  // floor, not toward zero
  std::tm tm{};
  // Empty text when the time cannot be converted.
  if (!localtime_r(&seconds, &tm)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string RefreshStamp(std::time_t now) {
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d-%d/%d/%d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

}  // namespace bw
