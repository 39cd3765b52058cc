#include "project/file_collection.h"

#include <gtest/gtest.h>

#include <memory>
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

// Without its index a collection still finds, refuses, removes and adds under its case rule; the
// next change builds the index again.
TEST(FileCollection, FindsAndChangesRecordsAfterItsIndexIsDropped) {
  for (const CaseRule rule : {CaseRule::Sensitive, CaseRule::Insensitive}) {
    SCOPED_TRACE(rule == CaseRule::Sensitive ? "sensitive" : "insensitive");
    FileCollection c{PathKeyPolicy(rule)};
    for (int i = 0; i < 100; ++i) c.Add("/d/F" + std::to_string(i), i, "", "", true);
    c.Remove("/d/F7");
    c.DropIndex();
    ASSERT_NE(c.Item("/d/F42"), nullptr);
    EXPECT_EQ(c.Item("/d/F42")->FileSize, 42);
    EXPECT_EQ(c.Item("/d/f42") != nullptr, rule == CaseRule::Insensitive);
    EXPECT_EQ(c.Item("/d/F7"), nullptr);
    EXPECT_EQ(c.Item("/d/F100"), nullptr);

    c.Remove("/d/F8");  // builds the index again
    EXPECT_EQ(c.Item("/d/F8"), nullptr);
    c.DropIndex();
    EXPECT_EQ(c.Add("/d/F9", 1, "", "", true), nullptr);  // already there
    ASSERT_NE(c.Add("/d/F100", 100, "", "", true), nullptr);
    c.DropIndex();
    c.RestoreIndex();
    EXPECT_EQ(c.Item("/d/F100")->FileSize, 100);
    EXPECT_EQ(c.Count(), 99u);
    FileCollection copy = c.Copy();  // a copy made without an index finds its records too
    copy.DropIndex();
    FileCollection copied = copy.Copy();
    EXPECT_EQ(copied.Item("/d/F99")->FileSize, 99);
    EXPECT_EQ(copied.Item("/d/F7"), nullptr);
  }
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

// Records and their names live in blocks a collection shares with the collections it gave records
// to; each side must keep reading its records when the other is gone, changed or refilled.
TEST(FileCollection, ExtractedRecordsOutliveEitherSide) {
  for (const bool drop_source : {true, false}) {
    SCOPED_TRACE(drop_source ? "source dropped" : "extract dropped");
    auto source = std::make_unique<FileCollection>(PathKeyPolicy(CaseRule::Sensitive));
    for (int i = 0; i < 300; ++i) source->Add("/d/" + std::to_string(i), i, "AB", "t", true);
    auto taken = std::make_unique<FileCollection>(
        source->Extract([](const FileClass& f) { return f.FileSize % 3 == 0; }));
    source->Add("/d/late", 7, "", "", true);
    taken->Add("/d/late", 8, "", "", true);
    if (drop_source) {
      source.reset();
      for (int i = 0; i < 300; i += 3) {
        const FileClass* f = taken->Item("/d/" + std::to_string(i));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FileName, "/d/" + std::to_string(i));
        EXPECT_EQ(f->CRC, "AB");
      }
      EXPECT_EQ(taken->Item("/d/late")->FileSize, 8);
    } else {
      taken.reset();
      EXPECT_EQ(source->Count(), 201u);
      EXPECT_EQ(source->Item("/d/3"), nullptr);
      ASSERT_NE(source->Item("/d/299"), nullptr);
      EXPECT_EQ(source->Item("/d/299")->FileName, "/d/299");
      EXPECT_EQ(source->Item("/d/late")->FileSize, 7);
    }
  }
}

// Whichever records are taken (all, as usual, none, or all but the first or last; with or without
// a hole left by a removal), both sides keep their order and find each of their records by name.
TEST(FileCollection, ExtractSplitsInOrderAndBothSidesFindTheirRecords) {
  struct Case {
    const char* name;
    int removed;  // -1: none
    bool (*take)(int);
  } cases[] = {
      {"all", -1, [](int) { return true; }},
      {"all, after a removal", 4, [](int) { return true; }},
      {"none", -1, [](int) { return false; }},
      {"all but the first", -1, [](int i) { return i != 0; }},
      {"all but the last", -1, [](int i) { return i != 39; }},
      {"all but the last, after a removal", 0, [](int i) { return i != 39; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileCollection source{PathKeyPolicy(CaseRule::Sensitive)};
    for (int i = 0; i < 40; ++i) source.Add("/d/" + std::to_string(i), i, "AB", "t", true);
    if (c.removed >= 0) source.Remove("/d/" + std::to_string(c.removed));
    FileCollection taken =
        source.Extract([&](const FileClass& f) { return c.take(static_cast<int>(f.FileSize)); });
    std::vector<int> want_taken, want_left;
    for (int i = 0; i < 40; ++i) {
      if (i == c.removed) continue;
      (c.take(i) ? want_taken : want_left).push_back(i);
    }
    for (auto [side, want] : {std::pair{&taken, &want_taken}, std::pair{&source, &want_left}}) {
      std::vector<int> order;
      for (const FileClass& f : *side) order.push_back(static_cast<int>(f.FileSize));
      EXPECT_EQ(order, *want);
      EXPECT_EQ(side->Count(), want->size());
      for (int i : *want) {
        const FileClass* f = side->Item("/d/" + std::to_string(i));
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->FileSize, i);
      }
      ASSERT_NE(side->Add("/d/late", 99, "", "", true), nullptr);
      EXPECT_EQ(side->Item("/d/late")->FileSize, 99);
    }
    EXPECT_EQ(
        source.Item("/d/" + std::to_string(want_taken.empty() ? 0 : want_taken[0])) == nullptr,
        !want_taken.empty());
  }
}

TEST(FileCollection, CopiesAndCopiedRecordsAreIndependentOfTheirCollection) {
  auto original = std::make_unique<FileCollection>(PathKeyPolicy(CaseRule::Sensitive));
  FileClass* a = original->Add("/d/a", 1, "A", "2026-12-05 10:00:00", true);
  a->Tag = FileStatus::Changed;
  a->IsDirty = true;
  a->HasQuick = true;
  a->SetQuick({5, 6, 7});
  a->CopyToOld();
  a->OldFile().CRC = "0A";
  original->Add("/d/b", 2, "B", "odd time", false);
  FileCollection copy = original->Copy();
  FileClass single = *original->Item("/d/a");
  original->Item("/d/b")->FileName = "/d/b";  // given again: the record now owns its name
  original.reset();

  EXPECT_EQ(Names(copy), (std::vector<std::string>{"/d/a", "/d/b"}));
  const FileClass* c = copy.Item("/d/a");
  ASSERT_NE(c, nullptr);
  for (const FileClass* f : {c, static_cast<const FileClass*>(&single)}) {
    EXPECT_EQ(f->FileName, "/d/a");
    EXPECT_EQ(f->FileSize, 1);
    EXPECT_EQ(f->CRC, "A");
    EXPECT_EQ(f->FileModified, "2026-12-05 10:00:00");
    EXPECT_EQ(f->Tag, FileStatus::Changed);
    EXPECT_TRUE(f->IsDirty && f->DoExist && f->HasQuick);
    EXPECT_EQ(f->Quick(), (QuickStamp{5, 6, 7}));
    ASSERT_NE(f->OldFileIfAny(), nullptr);
    EXPECT_EQ(f->OldFileIfAny()->CRC, "0A");
    EXPECT_EQ(f->OldFileIfAny()->FileName, "/d/a");
  }
  EXPECT_EQ(copy.Item("/d/b")->FileModified, "odd time");
}

// A copy takes over the original's index; after removals that index holds stale buckets and the
// records sit at other places, and either side must go on finding, adding and removing alone.
TEST(FileCollection, CopyAfterRemovalsFindsAddsAndRemovesOnItsOwn) {
  for (const bool with_removals : {false, true}) {
    SCOPED_TRACE(with_removals ? "with removals" : "without removals");
    FileCollection original{PathKeyPolicy(CaseRule::Insensitive)};
    for (int i = 0; i < 3000; ++i) original.Add("/D/f" + std::to_string(i), i, "", "", true);
    if (with_removals) {
      for (int i = 0; i < 3000; i += 3) original.Remove("/d/F" + std::to_string(i));
    }
    FileCollection copy = original.Copy();
    ASSERT_EQ(copy.Count(), original.Count());
    EXPECT_EQ(Names(copy), Names(original));
    for (int i = 0; i < 3000; ++i) {
      const std::string key = "/d/F" + std::to_string(i);
      const FileClass* c = copy.Item(key);
      if (with_removals && i % 3 == 0) {
        EXPECT_EQ(c, nullptr) << key;
        continue;
      }
      ASSERT_NE(c, nullptr) << key;
      EXPECT_NE(c, original.Item(key));
      EXPECT_EQ(c->FileSize, i);
      EXPECT_EQ(c->FileName, "/D/f" + std::to_string(i));
    }
    // A key present in both is refused by the copy; a removed one comes back in the copy only.
    EXPECT_EQ(copy.Add("/d/f1", 0, "", "", true), nullptr);
    EXPECT_EQ(copy.Add("/d/f0", 77, "", "", true) != nullptr, with_removals);
    EXPECT_EQ(copy.Item("/D/F0")->FileSize, with_removals ? 77 : 0);
    EXPECT_EQ(original.Item("/d/f0") == nullptr, with_removals);
    copy.Remove("/d/f2");
    EXPECT_EQ(copy.Item("/d/f2"), nullptr);
    ASSERT_NE(original.Item("/d/f2"), nullptr);
    for (int i = 3000; i < 6000; ++i)
      ASSERT_NE(copy.Add("/d/f" + std::to_string(i), i, "", "", true), nullptr);
    EXPECT_EQ(copy.Item("/D/F5999")->FileSize, 5999);
    EXPECT_EQ(copy.Item("/D/F1")->FileSize, 1);
    EXPECT_EQ(original.Item("/d/f5999"), nullptr);
  }
}

// A copy of the records a choice takes: those only, in their order, found by key, reading their
// names after the original is gone; the others can be added to it.
TEST(FileCollection, CopyIfTakesTheChosenRecordsOnly) {
  auto original = std::make_unique<FileCollection>(PathKeyPolicy(CaseRule::Insensitive));
  for (int i = 0; i < 3000; ++i) original->Add("/D/f" + std::to_string(i), i, "", "", true);
  original->Item("/d/f4")->FileName = std::string("/D/f4");  // a name the record owns
  FileCollection copy = original->CopyIf([](const FileClass& f) { return f.FileSize % 2 == 0; });
  original.reset();
  ASSERT_EQ(copy.Count(), 1500u);
  const std::vector<std::string> names = Names(copy);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"/D/f0", "/D/f2", "/D/f4"}));
  for (int i = 0; i < 3000; ++i) {
    const std::string key = "/d/F" + std::to_string(i);
    const FileClass* c = copy.Item(key);
    if (i % 2 == 1) {
      EXPECT_EQ(c, nullptr) << key;
      continue;
    }
    ASSERT_NE(c, nullptr) << key;
    EXPECT_EQ(c->FileSize, i);
    EXPECT_EQ(c->FileName, "/D/f" + std::to_string(i));
  }
  EXPECT_EQ(copy.Add("/d/f2", 0, "", "", true), nullptr);
  ASSERT_NE(copy.Add("/d/f3", 33, "", "", true), nullptr);
  EXPECT_EQ(copy.Item("/D/F3")->FileSize, 33);
}

// A copy's records point at the names of the collection it was made from, wherever those names
// were laid out; the copy must read them after every collection it came from is gone.
TEST(FileCollection, CopiesKeepReadingTheirNamesAfterTheirSourcesAreGone) {
  enum class Source { Loaded, RenamedRecord, Extracted, CopyOfACopy };
  for (const Source kind :
       {Source::Loaded, Source::RenamedRecord, Source::Extracted, Source::CopyOfACopy}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto first = std::make_unique<FileCollection>(PathKeyPolicy(CaseRule::Insensitive));
    for (int i = 0; i < 5000; ++i) first->Add("/s/file-" + std::to_string(i), i, "", "", true);
    std::unique_ptr<FileCollection> middle;
    FileCollection* source = first.get();
    if (kind == Source::RenamedRecord) {
      first->Item("/s/file-7")->FileName = "/S/FILE-7";  // now owns its text
    } else if (kind == Source::Extracted) {
      middle = std::make_unique<FileCollection>(
          first->Extract([](const FileClass& f) { return f.FileSize % 2 == 1; }));
      source = middle.get();
    } else if (kind == Source::CopyOfACopy) {
      middle = std::make_unique<FileCollection>(first->Copy());
      middle->Add("/s/late", 1, "", "", true);
      source = middle.get();
    }
    const std::vector<std::string> names = Names(*source);
    FileCollection copy = source->Copy();
    first.reset();
    middle.reset();
    // New records of the copy get their names laid out beside the borrowed ones.
    ASSERT_NE(copy.Add("/s/added", 2, "", "", true), nullptr);
    std::vector<std::string> expected = names;
    expected.push_back("/s/added");
    EXPECT_EQ(Names(copy), expected);
    for (const std::string& name : names) EXPECT_NE(copy.Item(name), nullptr) << name;
    if (kind == Source::RenamedRecord) {
      EXPECT_EQ(copy.Item("/s/file-7")->FileName, "/S/FILE-7");
    }
  }
}

// A removed record's room is used again; the new record must not inherit anything from it.
TEST(FileCollection, ARecordAddedAfterARemovalStartsFresh) {
  FileCollection c{PathKeyPolicy(CaseRule::Insensitive)};
  FileClass* gone = c.Add("/d/Gone", 4, "C", "x", true);
  gone->IsNew = true;
  gone->Tag = FileStatus::New;
  gone->CopyToOld();
  c.Remove("/d/gone");
  FileClass* fresh = c.Add("/d/fresh", 1, "", "", false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->FileName, "/d/fresh");
  EXPECT_FALSE(fresh->IsNew || fresh->IsDirty || fresh->HasQuick);
  EXPECT_EQ(fresh->Tag, FileStatus::None);
  EXPECT_EQ(fresh->OldFileIfAny(), nullptr);
  EXPECT_TRUE(fresh->CRC.empty() && fresh->FileModified.empty());
  // Another spelling of the same key keeps the record findable under either.
  fresh->FileName = "/D/FRESH";
  EXPECT_EQ(c.Item("/d/fresh"), fresh);
  EXPECT_EQ(c.Item("/D/Fresh")->FileName, "/D/FRESH");
}

TEST(FileCollection, MovedCollectionsKeepTheirRecordsAndTheSourceStartsOver) {
  FileCollection a{PathKeyPolicy(CaseRule::Sensitive)};
  for (int i = 0; i < 50; ++i) a.Add("/m/" + std::to_string(i), i, "", "", true);
  FileCollection b = std::move(a);
  FileCollection c{PathKeyPolicy(CaseRule::Sensitive)};
  c.Add("/old", 1, "", "", true);
  c = std::move(b);
  EXPECT_EQ(c.Count(), 50u);
  EXPECT_EQ(c.Item("/m/49")->FileName, "/m/49");
  EXPECT_EQ(c.Item("/old"), nullptr);
  a = FileCollection(PathKeyPolicy(CaseRule::Sensitive));
  EXPECT_EQ(a.Count(), 0u);
  ASSERT_NE(a.Add("/m/1", 1, "", "", true), nullptr);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"/m/1"}));
}

}  // namespace
}  // namespace bw
