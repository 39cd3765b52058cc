/*
 * Tests a string-keyed table whose buckets run from 0 to the size given to MaxSize. It uses linear
 * probing that wraps around, keeps repeated keys, and a successful IsInCollection leaves the found
 * entry readable through ReturnValue, ReturnMethod and ReturnKey.
 */
#include "project/hash_table.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(HashTable, HashIsTimes31PlusCodeModSize) {
  HashTable t;
  t.MaxSize(10);
  EXPECT_EQ(t.GetHashCode(""), "0");
  EXPECT_EQ(t.GetHashCode("A"), "5");   // 65 mod 10
  EXPECT_EQ(t.GetHashCode("AB"), "1");  // (5 * 31 + 66) mod 10 = 221 mod 10
  t.MaxSize(1000003);
  // Bytes count with their unsigned value, so non-ASCII names hash consistently.
  EXPECT_EQ(t.GetHashCode("\xC3\xA9"), std::to_string((0xC3 * 31 + 0xA9) % 1000003));
}

TEST(HashTable, LinearProbingKeepsRepeatedKeysAndWraps) {
  HashTable t;
  t.MaxSize(4);  // buckets 0..4
  // "D" = 68 -> 0, "H" = 72 -> 0: a collision; "C" = 67 -> 3.
  t.PutItem("D", "first", 1);
  // Collides with "D" in bucket 0 and lands in bucket 1; the second "D" then lands in bucket 2.
  t.PutItem("H", "second", 2);
  t.PutItem("D", "again", 3);
  EXPECT_TRUE(t.IsInCollection("H", "", false));
  EXPECT_EQ(t.ReturnValue(), "second");
  EXPECT_EQ(t.ReturnMethod(), 2);
  EXPECT_TRUE(t.IsInCollection("D", "", false));
  // A lookup that ignores the value returns the first "D" found, the one in bucket 0.
  EXPECT_EQ(t.ReturnValue(), "first");
  // With the last argument true the value must match too, so probing goes on to the later "D".
  EXPECT_TRUE(t.IsInCollection("D", "again", true));
  EXPECT_EQ(t.ReturnMethod(), 3);
  EXPECT_FALSE(t.IsInCollection("D", "nope", true));
  EXPECT_FALSE(t.IsInCollection("d", "", false));  // keys compare exactly
  t.PutItem("C", "c", 1);
  t.PutItem("G", "g", 1);  // 71 -> 3, taken; 4 free
  EXPECT_TRUE(t.IsInCollection("G", "", false));
  EXPECT_EQ(t.ReturnKey(), "G");
}

TEST(HashTable, FullOrUnsizedTableNeverHangs) {
  // A table that was never sized stores nothing and finds nothing, and neither call loops.
  HashTable unsized;
  EXPECT_FALSE(unsized.IsInCollection("x", "", false));
  unsized.PutItem("x", "y", 1);
  EXPECT_FALSE(unsized.IsInCollection("x", "", false));

  HashTable full;
  full.MaxSize(1);  // two buckets
  full.PutItem("a", "1", 1);
  full.PutItem("b", "2", 1);
  full.PutItem("c", "3", 1);  // no room: ignored
  // Both buckets are taken, so the lookup for "c" has to end after checking each of them.
  EXPECT_TRUE(full.IsInCollection("b", "", false));
  EXPECT_FALSE(full.IsInCollection("c", "", false));
}

}  // namespace
}  // namespace bw
