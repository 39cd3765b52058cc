#include <gtest/gtest.h>

#include "app/cli/cli_support.h"

namespace bw::cli {
namespace {

using std::chrono::seconds;

// The terminal's progress line: the stage's count before the totals, then files and bytes done of
// them, and a rate and time left once a second has passed with something done.
TEST(ProgressLineText, SaysWhatIsKnownSoFar) {
  const ProgressMeter::TimePoint start{};
  struct Case {
    const char* name;
    int64_t value, max;
    bool totals;
    int64_t files, bytes;  // totals
    int seconds;
    int64_t files_done, bytes_done;
    const char* line;
  } cases[] = {
      {"walk", 120, 0, false, 0, 0, 0, 0, 0, "Task  120 files"},
      {"bar only", 3, 8, false, 0, 0, 0, 0, 0, "Task  3/8 files"},
      {"totals at once", 0, 8, true, 8, 4000000, 0, 0, 0, "Task  0 of 8 files  0 Bytes of 4 MB"},
      {"rate", 4, 8, true, 8, 4000000, 4, 4, 1000000,
       "Task  4 of 8 files  1 MB of 4 MB  250 KB/s  12 s left"},
      {"deletions only", 1, 3, true, 3, 0, 2, 1, 0, "Task  1 of 3 files  4 s left"},
  };
  for (const Case& c : cases) {
    ProgressMeter meter;
    if (c.totals) {
      meter.SetTotals(start, c.files, c.bytes);
      meter.SetDone(start + seconds(c.seconds), c.files_done, c.bytes_done);
    }
    EXPECT_EQ(ProgressLineText("Task", c.value, c.max, meter), c.line) << c.name;
  }
}

}  // namespace
}  // namespace bw::cli
