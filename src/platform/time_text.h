// Dates and times as the program shows and stores them: local time, stable and sortable.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace bw {

// The wall clock now, in nanoseconds since the epoch, as file times are given.
int64_t NowNs();
inline constexpr int64_t kNsPerSecond = 1'000'000'000;

// A last-write time as "YYYY-MM-DD HH:MM:SS" in local time.
std::string ModifiedText(int64_t mtime_ns);

// The stamp of a completed check: the local time as "HH:MM:SS", "-", then year/month/day without
// leading zeros ("14:03:07-2026/12/5"). The part before the first "-" is what a window shows.
std::string RefreshStamp(std::time_t now = std::time(nullptr));

}  // namespace bw
