/*
 * Checks that CrcStamp keeps any text exactly as given and compares by that text, and that CRC
 * numbers map to upper-case hex without leading zeros and back. Only that one form counts as a
 * number; any other text stays plain text. Copies made by construction or assignment keep their
 * own text.
 */
#include "project/crc_stamp.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Whatever form a CRC text has, it comes back exactly as given (project files written elsewhere
// may carry lower case or leading zeros), and two stamps are equal exactly when their texts are.
TEST(CrcStamp, EveryTextRoundTripsAndComparesAsItsText) {
  // The list mixes the check's own form with empty, lower-case, zero-padded, over-32-bit and
  // non-hex texts, and each one is compared against all thirteen.
  const char* texts[] = {"",          "0",        "1",         "F007732D", "FFFFFFFF",
                         "0F007732D", "f007732d", "100000000", "00",       "12 34",
                         "-1",        "G",        "ABC"};
  for (const char* text : texts) {
    CrcStamp s(text);
    EXPECT_EQ(s.str(), text);
    EXPECT_EQ(s.empty(), std::string(text).empty());
    CrcStamp copy = s;
    EXPECT_EQ(copy.str(), text);
    CrcStamp moved = std::move(copy);
    EXPECT_EQ(moved.str(), text);
    CrcStamp assigned;
    assigned = std::string(text);
    EXPECT_EQ(assigned, s);
    for (const char* other : texts) {
      EXPECT_EQ(s == CrcStamp(other), std::string(text) == other) << text << " " << other;
      EXPECT_EQ(s == std::string(other), std::string(text) == other) << text << " " << other;
    }
  }
}

TEST(CrcStamp, NumbersAreTheCheckTexts) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{0xA, "A"}, Case{0x12345678, "12345678"},
                        Case{0xFFFFFFFF, "FFFFFFFF"}, Case{0x0000BEEF, "BEEF"}}) {
    EXPECT_EQ(CrcNumberText(c.value), c.text);
    EXPECT_EQ(CrcNumberOf(c.text), c.value);
    EXPECT_EQ(CrcStamp::OfNumber(c.value), CrcStamp(c.text));
    EXPECT_EQ(CrcStamp(c.text).number(), c.value);
  }
  // Each of these either parses to a value or is empty, but none is in the check's form, so none
  // counts as a number.
  for (const char* odd : {"", "00", "0BEEF", "beef", "100000000", "x"}) {
    EXPECT_FALSE(CrcNumberOf(odd).has_value()) << odd;
    EXPECT_FALSE(CrcStamp(odd).number().has_value()) << odd;
  }
}

// Each copy must keep its own text, so changing b, or assigning b to a, leaves the other
// unchanged.
TEST(CrcStamp, CopiesAreIndependent) {
  CrcStamp a("lower case abc");
  CrcStamp b = a;
  b = "FF";
  EXPECT_EQ(a.str(), "lower case abc");
  EXPECT_EQ(b.str(), "FF");
  a = b;
  EXPECT_EQ(a.str(), "FF");
}

}  // namespace
}  // namespace bw
