#include "project/file_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

std::vector<std::string> Names(const FileCollection& c) {
  std::vector<std::string> out;
  for (const FileClass& f : c) out.push_back(f.FileName);
  return out;
}

TEST(FileClass, FreshRecordAndOldFile) {
  FileClass f;
  EXPECT_TRUE(f.FileName.empty());
  EXPECT_EQ(f.FileSize, 0);
  EXPECT_FALSE(f.IsDirty || f.IsNew || f.DoExist);
  EXPECT_EQ(f.Tag, FileStatus::None);
  EXPECT_EQ(f.OldFileIfAny(), nullptr);
  EXPECT_TRUE(f.OldFile().CRC.empty());
  EXPECT_EQ(f.OldFile().FileSize, 0);
  EXPECT_NE(f.OldFileIfAny(), nullptr);
}

TEST(FileClass, CopyToOldCopiesTheFingerprintOnly) {
  FileClass f;
  f.FileName = "/d/a";
  f.FileSize = 12;
  f.CRC = "1A2B";
  f.FileModified = "2026-12-05 10:00:00";
  f.DoExist = true;
  f.IsNew = true;
  f.IsDirty = true;
  f.Tag = FileStatus::New;
  f.CopyToOld();
  const FileClass& old = f.OldFile();
  EXPECT_EQ(old.FileName, "/d/a");
  EXPECT_EQ(old.FileSize, 12);
  EXPECT_EQ(old.CRC, "1A2B");
  EXPECT_EQ(old.FileModified, "2026-12-05 10:00:00");
  EXPECT_TRUE(old.DoExist);
  EXPECT_FALSE(old.IsNew);
  EXPECT_FALSE(old.IsDirty);
  EXPECT_EQ(old.Tag, FileStatus::None);
  FileClass copy = f;  // a copy owns its own previous version
  copy.OldFile().CRC = "FF";
  EXPECT_EQ(f.OldFile().CRC, "1A2B");
}

TEST(FileStatus, Codes) {
  EXPECT_EQ(StatusCode(FileStatus::Unchanged), "99");
  EXPECT_EQ(StatusCode(FileStatus::Deleted), "0");
}

TEST(FileCollection, AddItemRemoveKeepInsertionOrder) {
  FileCollection c{PathKeyPolicy(CaseRule::Sensitive)};
  ASSERT_NE(c.Add("/d/b", 2, "B", "t", true), nullptr);
  ASSERT_NE(c.Add("/d/a", 1, "A", "t", false), nullptr);
  ASSERT_NE(c.Add("/d/c", 3, "C", "t", true), nullptr);
  EXPECT_EQ(c.Count(), 3u);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"/d/b", "/d/a", "/d/c"}));
  FileClass* a = c.Item("/d/a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FileSize, 1);
  EXPECT_EQ(a->CRC, "A");
  EXPECT_FALSE(a->DoExist);
  EXPECT_FALSE(a->IsDirty);
  EXPECT_EQ(c.Item("/d/zzz"), nullptr);
  c.Remove("/d/a");
  c.Remove("/d/absent");
  EXPECT_EQ(c.Count(), 2u);
  EXPECT_EQ(c.Item("/d/a"), nullptr);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"/d/b", "/d/c"}));
  ASSERT_NE(c.Add("/d/a", 9, "", "", true), nullptr);  // a removed key can come back, at the end
  EXPECT_EQ(Names(c), (std::vector<std::string>{"/d/b", "/d/c", "/d/a"}));
}

TEST(FileCollection, DuplicateKeyIsRefusedUnderEachCaseRule) {
  FileCollection windows{PathKeyPolicy(CaseRule::Insensitive)};
  ASSERT_NE(windows.Add("C:\\Data\\A.txt", 1, "", "", true), nullptr);
  EXPECT_EQ(windows.Add("c:\\data\\a.TXT", 1, "", "", true), nullptr);
  EXPECT_EQ(windows.Add("C:\\Data\\A.txt", 1, "", "", true), nullptr);
  EXPECT_EQ(windows.Count(), 1u);
  EXPECT_NE(windows.Item("C:\\DATA\\A.TXT"), nullptr);

  FileCollection posix{PathKeyPolicy(CaseRule::Sensitive)};
  ASSERT_NE(posix.Add("/d/A.txt", 1, "", "", true), nullptr);
  EXPECT_NE(posix.Add("/d/a.txt", 1, "", "", true), nullptr);
  EXPECT_EQ(posix.Add("/d/a.txt", 1, "", "", true), nullptr);
  EXPECT_EQ(posix.Count(), 2u);
  EXPECT_EQ(posix.Item("/D/A.TXT"), nullptr);
}

// Removing the current record while walking the collection is how a check consumes its found
// files; the walk must still visit every other record exactly once.
TEST(FileCollection, RemovingDuringIterationVisitsEachRecordOnce) {
  FileCollection c{PathKeyPolicy(CaseRule::Sensitive)};
  for (int i = 0; i < 1000; ++i) c.Add("/f" + std::to_string(i), i, "", "", true);
  int visited = 0;
  for (auto it = c.begin(); it != c.end(); ++it) {
    ++visited;
    c.Remove(it->FileName);
  }
  EXPECT_EQ(visited, 1000);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.begin(), c.end());
}

TEST(FileCollection, ManyAddsAndRemovesKeepLookupsRight) {
  FileCollection c{PathKeyPolicy(CaseRule::Sensitive)};
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 5000; ++i)
      c.Add("/r" + std::to_string(round) + "/" + std::to_string(i), i, "", "", true);
    for (int i = 0; i < 5000; i += 2)
      c.Remove("/r" + std::to_string(round) + "/" + std::to_string(i));
  }
  EXPECT_EQ(c.Count(), 5u * 2500);
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(c.Item("/r" + std::to_string(round) + "/0"), nullptr);
    FileClass* f = c.Item("/r" + std::to_string(round) + "/4999");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FileSize, 4999);
  }
  size_t n = 0;
  int64_t last_round_first = -1;
  for (const FileClass& f : c) {
    if (n++ == 0) last_round_first = f.FileSize;
  }
  EXPECT_EQ(n, c.Count());
  EXPECT_EQ(last_round_first, 1);  // insertion order survives compaction
}

}  // namespace
}  // namespace bw
