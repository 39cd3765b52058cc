/*
 * Tests LogCollection, an ordered list of entries that each hold a file name and an action code.
 * Entries are reached by 1-based position or, when added with a key, by that unique key. Add
 * returns a pointer to the new entry, or null when the key is already taken. Item and Remove work
 * by position or by key and report a miss with null or false. The last test checks positions
 * against a std::vector after many removals and needs adding and removing to stay well below
 * quadratic time.
 */
#include "report/log_collection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bw {
namespace {

// Collects the names with a range-for, which visits entries in position order.
std::vector<std::string> NamesInOrder(const LogCollection& log) {
  std::vector<std::string> names;
  for (const LogClass& entry : log) names.push_back(entry.FileName);
  return names;
}

TEST(LogCollection, AddKeepsNameAndActionInOrder) {
  LogCollection log;
  LogClass* first = log.Add("/w/new.txt", LogAction::New);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FileName, "/w/new.txt");
  // LogAction::New is stored as code 1.
  EXPECT_EQ(first->Action, 1);
  log.Add("/w/gone.txt", LogAction::Deleted);
  log.Add("/w/edit.txt", LogAction::Modified);
  // A number outside the three actions is carried as it is.
  log.Add("/w/odd.txt", 7);

  EXPECT_EQ(log.Count(), 4u);
  EXPECT_EQ(NamesInOrder(log),
            (std::vector<std::string>{"/w/new.txt", "/w/gone.txt", "/w/edit.txt", "/w/odd.txt"}));
  // Item(1) returns the same pointer the first Add returned.
  EXPECT_EQ(log.Item(1), first);
  EXPECT_EQ(log.Item(2)->Action, 3);
  EXPECT_EQ(log.Item(3)->Action, 2);
  EXPECT_EQ(log.Item(4)->Action, 7);
  // Positions are 1-based, so 0 and Count()+1 give null. size_t{0} is spelled out because a
  // literal 0 is also a null pointer constant and could match the key overload.
  EXPECT_EQ(log.Item(size_t{0}), nullptr);
  EXPECT_EQ(log.Item(5), nullptr);
}

TEST(LogCollection, UnkeyedEntriesMayRepeatAndAreNotFoundByKey) {
  LogCollection log;
  ASSERT_NE(log.Add("/w/a.txt", LogAction::New), nullptr);
  ASSERT_NE(log.Add("/w/a.txt", LogAction::New), nullptr);
  EXPECT_EQ(log.Count(), 2u);
  // An entry added without a key cannot be found by any key, not even the empty string, so the
  // file name does not act as a key.
  EXPECT_EQ(log.Item(""), nullptr);
  EXPECT_EQ(log.Item("/w/a.txt"), nullptr);
  EXPECT_FALSE(log.Remove(""));
  EXPECT_EQ(log.Count(), 2u);
}

TEST(LogCollection, KeyedEntriesAreUniqueAndFoundByKey) {
  LogCollection log;
  LogClass* a = log.Add("/w/a.txt", LogAction::New, "A");
  ASSERT_NE(a, nullptr);
  // A second Add with key A is refused with null and leaves the count as it was.
  EXPECT_EQ(log.Add("/w/other.txt", LogAction::Deleted, "A"), nullptr);
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Item("A"), a);
  EXPECT_EQ(log.Item("A")->FileName, "/w/a.txt");

  EXPECT_TRUE(log.Remove("A"));
  EXPECT_EQ(log.Item("A"), nullptr);
  EXPECT_FALSE(log.Remove("A"));
  // The key is free again once its entry is gone.
  EXPECT_NE(log.Add("/w/b.txt", LogAction::New, "A"), nullptr);
}

TEST(LogCollection, KeysFollowTheLetterCaseRule) {
  // The key policy given at construction decides whether keys that differ only in letter case
  // clash.
  LogCollection exact{PathKeyPolicy(CaseRule::Sensitive)};
  exact.Add("/w/a", LogAction::New, "Key");
  EXPECT_EQ(exact.Item("KEY"), nullptr);
  EXPECT_NE(exact.Add("/w/b", LogAction::New, "KEY"), nullptr);

  LogCollection folded{PathKeyPolicy(CaseRule::Insensitive)};
  folded.Add("/w/a", LogAction::New, "Key");
  EXPECT_NE(folded.Item("KEY"), nullptr);
  EXPECT_EQ(folded.Add("/w/b", LogAction::New, "KEY"), nullptr);
}

TEST(LogCollection, RemoveByPositionClosesTheGap) {
  LogCollection log;
  for (const char* name : {"a", "b", "c", "d"}) log.Add(name, LogAction::New);
  // Removing position 2 moves every later entry down by one.
  EXPECT_TRUE(log.Remove(2));
  EXPECT_EQ(log.Count(), 3u);
  EXPECT_EQ(log.Item(2)->FileName, "c");
  EXPECT_EQ(NamesInOrder(log), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_FALSE(log.Remove(size_t{0}));
  EXPECT_FALSE(log.Remove(4));
  EXPECT_TRUE(log.Remove(3));
  EXPECT_TRUE(log.Remove(1));
  EXPECT_EQ(NamesInOrder(log), (std::vector<std::string>{"c"}));
  // Entries added after removals come last.
  log.Add("e", LogAction::New);
  EXPECT_EQ(log.Item(2)->FileName, "e");
}

TEST(LogCollection, RemovingTheCurrentEntryWhileIteratingIsSafe) {
  LogCollection log;
  for (const char* name : {"a", "b", "c"}) log.Add(name, LogAction::New, name);
  std::vector<std::string> seen;
  // The loop removes the entry it is standing on and still goes on to c, so removing the current
  // entry must leave the iteration able to continue.
  for (const LogClass& entry : log) {
    seen.push_back(entry.FileName);
    if (entry.FileName == "b") log.Remove("b");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(NamesInOrder(log), (std::vector<std::string>{"a", "c"}));
}

// Positions after many removals must agree with a plain list; the sizes would take hours if adding
// or removing were quadratic.
TEST(LogCollection, LargeLogMatchesAPlainListUnderRandomRemovals) {
  // 200000 entries, then 1000 random removals checked one by one, then 100000 removals from the
  // front, leaving 99000 entries.
  constexpr int kEntries = 200000;
  LogCollection log;
  std::vector<std::string> model;
  for (int i = 0; i < kEntries; ++i) {
    model.push_back("/w/f" + std::to_string(i));
    log.Add(model.back(), LogAction::Modified);
  }
  // A fixed seed, so a failing round can be reproduced.
  std::mt19937 rng(12345);
  for (int round = 0; round < 1000; ++round) {
    // The range is rebuilt each round because the model shrinks by one.
    std::uniform_int_distribution<size_t> pick(1, model.size());
    const size_t position = pick(rng);
    ASSERT_EQ(log.Item(position)->FileName, model[position - 1]) << "round " << round;
    ASSERT_TRUE(log.Remove(position));
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(position - 1));
  }
  // Emptying from the front, the pattern that is quadratic for an array.
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(log.Remove(1));
  model.erase(model.begin(), model.begin() + 100000);

  ASSERT_EQ(log.Count(), model.size());
  EXPECT_EQ(log.Item(1)->FileName, model.front());
  EXPECT_EQ(log.Item(model.size())->FileName, model.back());
  // Item is 1-based and the model is 0-based, hence the +1.
  EXPECT_EQ(log.Item(model.size() / 2 + 1)->FileName, model[model.size() / 2]);
  EXPECT_EQ(NamesInOrder(log), model);
}

}  // namespace
}  // namespace bw
