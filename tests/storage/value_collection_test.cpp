/*
 * Exercises the ordered key/value collection. Add appends a shared pair and returns it, or returns
 * null when the key is already present under the collection's CaseRule, which ignores letter case
 * by default. Pairs are reached by one-based position or by key, and removal by either keeps the
 * remaining pairs in order.
 */
#include "storage/value_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// Collects keys in iteration order; Values below does the same for values.
std::vector<std::string> Keys(const ValueCollection& c) {
  std::vector<std::string> out;
  for (const auto& item : c) out.push_back(item->Key);
  return out;
}

std::vector<std::string> Values(const ValueCollection& c) {
  std::vector<std::string> out;
  for (const auto& item : c) out.push_back(item->Value);
  return out;
}

TEST(ValueCollection, AddKeepsInsertionOrderAndReturnsTheNewPair) {
  ValueCollection c;
  auto b = c.Add("B", "2");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Key, "B");
  EXPECT_EQ(b->Value, "2");
  c.Add("A", "1");
  c.Add("C", "3");
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(c.Count(), 3u);
}

TEST(ValueCollection, RepeatedKeyIsRefusedWithoutChange) {
  struct Case {
    CaseRule rule;
    std::string second_key;
    bool refused;
  };
  const Case cases[] = {
      {CaseRule::Insensitive, "/Data/a.wfp", true},
      {CaseRule::Insensitive, "/DATA/A.WFP", true},
      {CaseRule::Sensitive, "/Data/a.wfp", true},
      {CaseRule::Sensitive, "/DATA/A.WFP", false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.second_key);
    ValueCollection c(tc.rule);
    c.Add("/Data/a.wfp", "first");
    auto again = c.Add(tc.second_key, "second");
    // Under the sensitive rule only an identical key is refused, and a refused add must leave the
    // first pair and the count as they were.
    EXPECT_EQ(again == nullptr, tc.refused);
    EXPECT_EQ(c.Count(), tc.refused ? 1u : 2u);
    EXPECT_EQ(c.Item(1)->Value, "first");
  }
}

TEST(ValueCollection, DefaultRuleIgnoresLetterCase) {
  ValueCollection c;
  c.Add("Path", "x");
  EXPECT_EQ(c.Add("PATH", "y"), nullptr);
  ASSERT_NE(c.Item("path"), nullptr);
  EXPECT_EQ(c.Item("path")->Value, "x");
}

TEST(ValueCollection, PairsWithoutKeyMayRepeatAndAreNotFoundByKey) {
  ValueCollection c;
  // An empty key marks a pair as unkeyed. Such pairs can be added repeatedly, yet lookup and
  // removal by the empty key find nothing.
  EXPECT_NE(c.Add("", "a"), nullptr);
  EXPECT_NE(c.Add("", "b"), nullptr);
  c.Add("K", "c");
  EXPECT_EQ(Values(c), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(c.Item(""), nullptr);
  EXPECT_FALSE(c.Remove(""));
  EXPECT_EQ(c.Count(), 3u);
}

TEST(ValueCollection, ItemByPositionIsOneBased) {
  ValueCollection c;
  c.Add("A", "1");
  c.Add("B", "2");
  // size_t{0} picks the position overload, since a bare 0 is also a null pointer constant that
  // could convert to the key type.
  EXPECT_EQ(c.Item(size_t{0}), nullptr);
  EXPECT_EQ(c.Item(1)->Key, "A");
  EXPECT_EQ(c.Item(2)->Key, "B");
  EXPECT_EQ(c.Item(3), nullptr);
  EXPECT_EQ(c.Item("C"), nullptr);
}

TEST(ValueCollection, RemoveByPositionOrKeyKeepsTheRestInOrder) {
  ValueCollection c;
  for (const char* k : {"A", "B", "C", "D"}) c.Add(k, k);
  EXPECT_TRUE(c.Remove(2));    // B
  EXPECT_TRUE(c.Remove("d"));  // D, any letter case
  EXPECT_FALSE(c.Remove(size_t{0}));
  EXPECT_FALSE(c.Remove(3));
  EXPECT_FALSE(c.Remove("B"));
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(c.Item("C")->Value, "C");
}

TEST(ValueCollection, RemovedKeyCanBeAddedAgain) {
  ValueCollection c;
  c.Add("A", "old");
  c.Add("", "unkeyed");
  // Removing position 1 frees the key A and shifts the unkeyed pair to position 1, so adding "a"
  // succeeds and places it at position 2.
  ASSERT_TRUE(c.Remove(1));
  EXPECT_EQ(c.Item("A"), nullptr);
  ASSERT_NE(c.Add("a", "new"), nullptr);
  EXPECT_EQ(c.Item("A")->Value, "new");
  // Removing an unkeyed pair by position must not disturb the keyed ones.
  ASSERT_TRUE(c.Remove(1));
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"a"}));
  // Key lookup still reaches the pair after its position shifted from 2 to 1.
  EXPECT_NE(c.Item("A"), nullptr);
}

TEST(ValueCollection, ItemsAreSharedSoEditsAreSeenThroughTheCollection) {
  ValueCollection c;
  // Add hands back the stored pair itself, so assigning through it changes what both lookups
  // return.
  c.Add("A", "1")->Value = "changed";
  EXPECT_EQ(c.Item("A")->Value, "changed");
  EXPECT_EQ(c.Item(1)->Value, "changed");
}

}  // namespace
}  // namespace bw
