/*
 * Checks the container that groups duplicate files by CRC key. Add opens one FileHolder per key
 * and returns null for a key already held. Item finds a group by its exact key or by its 1-based
 * position, Remove drops a group by either, and each holder's SubFiles keep further paths in the
 * order added.
 */
#include "project/dublicate_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

TEST(DublicateClass, GroupsByKeyInOrderOfForming) {
  DublicateClass groups;
  // The first path becomes the holder's own FileName and later copies go into SubFiles, so this
  // group has two paths but SubFiles counts one.
  FileHolder* a = groups.Add("1A2B", "/d/first");
  ASSERT_NE(a, nullptr);
  a->SubFiles().Add("/d/second");
  ASSERT_NE(groups.Add("FF", "/d/x"), nullptr);
  EXPECT_EQ(groups.Add("1A2B", "/d/other"), nullptr);  // a key is one group
  EXPECT_EQ(groups.Count(), 2u);
  EXPECT_EQ(groups.Item("1A2B"), a);
  // Positions start at 1 in the order groups were formed, so 3, one past the count, gives null.
  EXPECT_EQ(groups.Item(size_t{1}), a);
  EXPECT_EQ(groups.Item(size_t{2})->Key, "FF");
  EXPECT_EQ(groups.Item(size_t{3}), nullptr);
  EXPECT_EQ(groups.Item("1a2b"), nullptr);  // CRC texts compare exactly
  EXPECT_EQ(a->SubFiles().Count(), 1u);
  EXPECT_EQ(a->SubFiles().Item(size_t{1})->Value, "/d/second");
}

TEST(DublicateClass, EmptyKeyHoldersAreReachedByPositionOnly) {
  DublicateClass groups;
  // An empty key is accepted twice, yet Item("") finds neither holder.
  groups.Add("", "/d/a");
  groups.Add("", "/d/b");
  EXPECT_EQ(groups.Count(), 2u);
  EXPECT_EQ(groups.Item(""), nullptr);
  EXPECT_EQ(groups.Item(size_t{2})->FileName, "/d/b");
}

TEST(DublicateClass, RemoveKeepsKeysOfTheRest) {
  DublicateClass groups;
  groups.Add("A", "/a");
  groups.Add("B", "/b");
  groups.Add("C", "/c");
  groups.Remove("A");
  // Position 9 lies past the end and removes nothing.
  groups.Remove(size_t{9});
  ASSERT_EQ(groups.Count(), 2u);
  EXPECT_EQ(groups.Item("C")->FileName, "/c");
  // With "A" gone, position 1 is "B", so "C" stays findable by its key.
  groups.Remove(size_t{1});
  EXPECT_EQ(groups.Item("B"), nullptr);
  EXPECT_EQ(groups.Item("C")->FileName, "/c");
}

// The other files of a group read in the order they were added, by 1-based position or by
// walking them, as the views and the command line read them.
TEST(DublicateClass, SubFilesReadInTheOrderAdded) {
  FileHolder holder;
  const std::vector<std::string> paths = {"/d/b", "/d/a", "/d/c"};
  for (const std::string& p : paths) holder.SubFiles().Add(p);
  std::vector<std::string> walked;
  for (const auto& sub : holder.SubFiles()) walked.push_back(sub->Value);
  EXPECT_EQ(walked, paths);
  ASSERT_EQ(holder.SubFiles().Count(), 3u);
  for (size_t i = 1; i <= paths.size(); ++i) {
    ASSERT_NE(holder.SubFiles().Item(i), nullptr);
    EXPECT_EQ(holder.SubFiles().Item(i)->Value, paths[i - 1]);
  }
  EXPECT_EQ(holder.SubFiles().Item(size_t{0}), nullptr);
  EXPECT_EQ(holder.SubFiles().Item(size_t{4}), nullptr);
}

}  // namespace
}  // namespace bw
