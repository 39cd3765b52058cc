#include "sync/sync_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/file_collection.h"

namespace bw {
namespace {

std::vector<std::string> Names(const SyncCollection& plan) {
  std::vector<std::string> names;
  for (const SyncItemPtr item : plan) names.emplace_back(item.key());
  return names;
}

// A plan hands its actions out in the order they were added, by position and by name, before
// any is removed and after: the first removal is where it starts keeping a list of its own.
TEST(SyncCollection, ListsItsActionsInOrderBeforeAndAfterRemovals) {
  using List = std::vector<std::string>;
  SyncCollection plan;
  for (const char* name : {"/s/a", "/s/b", "/s/c", "/s/d"}) {
    ASSERT_NE(plan.Add(name, SyncAction::Copy), nullptr);
  }
  EXPECT_EQ(plan.Add("/s/a", SyncAction::Delete), nullptr);  // the name is taken
  EXPECT_EQ(Names(plan), (List{"/s/a", "/s/b", "/s/c", "/s/d"}));
  EXPECT_EQ(plan.Count(), 4u);
  ASSERT_NE(plan.Item(2), nullptr);
  EXPECT_EQ(plan.Item(2)->FileName().view(), "/s/b");
  EXPECT_EQ(plan.Item("/s/c"), plan.Item(3));
  EXPECT_EQ(plan.Item(size_t{0}), nullptr);
  EXPECT_EQ(plan.Item(5), nullptr);

  EXPECT_TRUE(plan.Remove(2));
  EXPECT_EQ(Names(plan), (List{"/s/a", "/s/c", "/s/d"}));
  EXPECT_EQ(plan.Item("/s/b"), nullptr);
  EXPECT_EQ(plan.Item(2), plan.Item("/s/c"));

  ASSERT_NE(plan.Add("/s/e", SyncAction::Delete), nullptr);  // after a removal, added last
  EXPECT_EQ(plan.Item(4)->Action(), SyncAction::Delete);
  plan.RemoveIf([](const SyncClass& item) { return item.FileName().view() == "/s/c"; });
  EXPECT_EQ(Names(plan), (List{"/s/a", "/s/d", "/s/e"}));
  EXPECT_TRUE(plan.Remove("/s/a"));
  EXPECT_FALSE(plan.Remove("/s/a"));
  EXPECT_FALSE(plan.Remove(3));
  EXPECT_EQ(Names(plan), (List{"/s/d", "/s/e"}));
  EXPECT_EQ(plan.Count(), 2u);
}

// Removing only by a rule, as pairing moves does, before anything else was removed.
TEST(SyncCollection, RemovesByARuleFromTheActionsAsAdded) {
  SyncCollection plan;
  for (const char* name : {"/s/a", "/s/b", "/s/c"}) plan.AddNew(name, SyncAction::Copy);
  plan.RemoveIf([](const SyncClass& item) { return item.FileName().view() != "/s/b"; });
  EXPECT_EQ(Names(plan), std::vector<std::string>{"/s/b"});
  EXPECT_EQ(plan.Item("/s/a"), nullptr);
  EXPECT_EQ(plan.Item(1), plan.Item("/s/b"));
}

// An action made from a record of the plan's list reads the record's name and fingerprint when
// asked, from the list as it was when the plan was made; a fingerprint the plan sets replaces them
// for the action alone.
TEST(SyncCollection, ActionsMadeFromRecordsReadThem) {
  FileTable files;
  files.Edit().Add("/s/a", 7, CrcStamp("AB"), ModifiedStamp("2024-01-01 00:00:00"), true);
  SyncCollection plan(files);
  const FileClass* f = plan.Files().Item("/s/a");
  ASSERT_NE(f, nullptr);
  SyncClass* item = plan.AddRecord(*f, SyncAction::Copy);
  EXPECT_EQ(item->FileName().view(), "/s/a");
  EXPECT_EQ(plan.Item("/s/a"), item);
  EXPECT_EQ(item->FileSize(), 7);
  EXPECT_EQ(item->CRC(), "AB");
  EXPECT_EQ(item->FileModified(), "2024-01-01 00:00:00");
  files.Edit().Item("/s/a")->FileSize = 9;
  EXPECT_EQ(item->FileSize(), 7);

  plan.SetSource(*item, 3, CrcStamp("CD"), {});
  EXPECT_EQ(item->FileName().view(), "/s/a");
  EXPECT_EQ(item->FileSize(), 3);
  EXPECT_EQ(item->CRC(), "CD");
  EXPECT_TRUE(item->FileModified().empty());
  EXPECT_EQ(f->FileSize, 7);
  EXPECT_EQ(f->CRC, "AB");
  const SyncClass copy = *item;
  EXPECT_EQ(copy.FileSize(), 3);
  EXPECT_EQ(copy.FileName().view(), "/s/a");
}

}  // namespace
}  // namespace bw
