/*
 * Checks that byte counts are written in decimal units, rounded half to even to at most two
 * places, and that the time helpers format a fixed instant in UTC.
 */
#include "project/size_text.h"

#include <gtest/gtest.h>

#include "platform/time_text.h"

namespace bw {
namespace {

TEST(SizeText, DecimalUnitsRoundedHalfToEven) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 Bytes"},
      {999, "999 Bytes"},
      {1000, "1 KB"},
      {1500, "1.5 KB"},
      {1005, "1 KB"},     // 1.005: half, to even
      {1015, "1.02 KB"},  // 1.015: half, to even
      {1016, "1.02 KB"},
      {999999, "1000 KB"},
      {1000000, "1 MB"},
      {1536000, "1.54 MB"},
      {3000, "3 KB"},
      {2500000000, "2.5 GB"},
      {5000000000000, "5000 GB"},  // far beyond 32 bits
      {INT64_MAX, "9223372036.85 GB"},
      {-1, ""},
  };
  // The unit follows the raw count, so 999999 stays in KB even though it rounds to 1000; a
  // negative count gives empty text.
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(TimeText, RefreshStampAndModifiedText) {
  // Setting TZ and calling tzset makes the expected texts independent of the machine's own zone.
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-12-05 09:04:03 UTC
  const std::time_t t = 1796461443;
  EXPECT_EQ(RefreshStamp(t), "09:04:03-2026/12/5");
  EXPECT_EQ(ModifiedText(int64_t{t} * 1000000000 + 999), "2026-12-05 09:04:03");
}

}  // namespace
}  // namespace bw
