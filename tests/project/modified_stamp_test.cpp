#include "project/modified_stamp.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Whatever form a stamp has, it comes back exactly as given (project files written elsewhere
// carry other date forms).
TEST(ModifiedStamp, EveryTextRoundTrips) {
  for (const char* text : {"", "2026-12-05 09:04:03", "0000-00-00 00:00:00", "9999-99-99 99:99:99",
                           "05.12.2026 09:04:03", "2026-12-05 9:04:03", "2026-12-05T09:04:03", "0",
                           "12/5/2026 9:04:03 AM", "2026-12-05 09:04:031"}) {
    ModifiedStamp s(text);
    EXPECT_EQ(s.str(), text);
    ModifiedStamp copy = s;
    EXPECT_EQ(copy.str(), text);
    ModifiedStamp assigned;
    assigned = std::string(text);
    EXPECT_EQ(assigned, s);
    EXPECT_EQ(s.empty(), std::string(text).empty());
    ModifiedStamp moved = std::move(copy);
    EXPECT_EQ(moved.str(), text);
    ModifiedStamp moved_over("other text");
    moved_over = std::move(moved);
    EXPECT_EQ(moved_over.str(), text);
  }
}

TEST(ModifiedStamp, CopiesAreIndependent) {
  ModifiedStamp a("local form 1");
  ModifiedStamp b = a;
  b = "2026-01-01 00:00:00";
  EXPECT_EQ(a.str(), "local form 1");
  EXPECT_EQ(b.str(), "2026-01-01 00:00:00");
}

}  // namespace
}  // namespace bw
