/*
 * Tests TargetDisposal, which removes a file from the target folder in one of three DeletionModes.
 * Trash mode moves it into a trash with files/ and info/ folders and writes a record for each
 * file. Versions mode moves it below a per-run folder inside the target. Permanent mode deletes
 * it. It also checks the helpers the disposal builds on: numbered names for collisions, the
 * versions-folder test, the record text and the run's stamp. DisposalScene wires a
 * FaultyFileSystem, an opened target handle and a fixed clock into one TargetDisposal per case.
 * The UtcClock fixture pins local time so the expected dates can be written out.
 */
#include "sync/target_disposal.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"

namespace bw {
namespace {

using Tree = std::map<std::string, std::string>;

// The time passed to TargetDisposal as the run's start names the versions run folder. The clock
// set in DisposalScene, sixty seconds later, gives the deletion date in trash records.
constexpr std::time_t kWhen = 1781355845;  // 2026-06-13 13:04:05 UTC

// Local time is UTC for these tests, so dates can be written out.
class UtcClock : public ::testing::Test {
 protected:
  // An absent TZ is remembered as nullopt, so TearDown can unset it rather than set it to an empty
  // value.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Other tests in the process then see the original zone again, and tzset makes the C library
  // reread it.
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// A name starting with a dot counts as having no extension, so ".hidden" gets the number at its
// end. In "dot." the last extension is empty, so the number goes before the final dot.
TEST(NumberedName, TheNumberGoesBeforeTheLastExtension) {
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"name.ext", 2, "name.2.ext"}, {"name", 3, "name.3"}, {".hidden", 2, ".hidden.2"},
      {"a.tar.gz", 2, "a.tar.2.gz"}, {"dot.", 2, "dot.2."}, {"x y.txt", 10, "x y.10.txt"},
  };
  for (const auto& [name, n, expected] : cases) EXPECT_EQ(NumberedName(name, n), expected);
}

// Only the first segment of the relative path is tested, matched whole and without regard to case.
// A versions folder deeper in the tree, or a longer name, does not count.
TEST(InVersionsFolder, OnlyTheFolderItselfAndWhatItHolds) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {".brindlewick-versions", true},
      {".brindlewick-versions/2026-01-01 00.00.00/a.txt", true},
      {".BrindleWick-Versions/a", true},
      {".brindlewick-versions2/a", false},
      {"sub/.brindlewick-versions/a", false},
      {"brindlewick-versions/a", false},
      {"a.txt", false},
  };
  for (const auto& [relative, expected] : cases)
    EXPECT_EQ(InVersionsFolder(relative), expected) << relative;
}

// In the record's Path, a space becomes %20, "%" becomes %25, "#" becomes %23, and each non-ASCII
// byte becomes %XX. The characters "/", "-", "_", "." and "~" are kept as they are.
TEST_F(UtcClock, TrashInfoTextEncodesThePathAndDatesInLocalTime) {
  EXPECT_EQ(TrashInfoText("/home/u/My Files/50%/caf\xC3\xA9#1.txt", kWhen),
            "[Trash Info]\nPath=/home/u/My%20Files/50%25/caf%C3%A9%231.txt\n"
            "DeletionDate=2026-06-13T13:04:05\n");
  EXPECT_EQ(TrashInfoText("sub/a-b_c.~d", kWhen),
            "[Trash Info]\nPath=sub/a-b_c.~d\nDeletionDate=2026-06-13T13:04:05\n");
  // The stamp uses dots between the time fields because it becomes a folder name.
  EXPECT_EQ(VersionsStamp(kWhen), "2026-06-13 13.04.05");
}

// A target folder "vol/target" and a home trash "home/Trash" in one temporary tree; with
// `other_volume` the target lies (as the file-system seam tells it) on a volume mounted at "vol".
struct DisposalScene {
  // The mount id registered for "vol" differs from that of the rest of the tree, which makes the
  // disposal treat the target as lying on its own volume.
  DisposalScene(DeletionMode mode, const Tree& files, bool other_volume = false) {
    t.MakeFolder("vol/target");
    t.MakeFolder("home");
    for (const auto& [rel, text] : files) t.Write("vol/target/" + rel, text);
    if (other_volume) fs.mount_ids[root + "/vol"] = 4242;
    target = fs.OpenFolderRoot(t.Path("vol/target"));
    disposal = std::make_unique<TargetDisposal>(mode, fs, *target, t.Path("vol/target"), kWhen,
                                                root + "/home/Trash");
    // The clock is sixty seconds after the run's start, so a record's date can be told apart from
    // the versions stamp.
    disposal->SetClock([] { return kWhen + 60; });
  }
  test::TempTree t;
  test::FaultyFileSystem fs;
  // This initialiser reads t, so t must stay declared before root. The resolved path matches the
  // keys used for mount ids and the expected absolute paths.
  std::string root = *RealFileSystem().RealPath(t.root());
  std::unique_ptr<FolderHandle> target;
  std::unique_ptr<TargetDisposal> disposal;
};

// The date is the clock's time, sixty seconds after the run's start.
std::string Record(const std::string& original) {
  return "[Trash Info]\nPath=" + original + "\nDeletionDate=2026-06-13T13:05:05\n";
}

// Three files all named x.txt collide in the trash. The first keeps its name, the second becomes
// x.2.txt, and the third skips x.3.txt because an orphan already holds it, ending up as x.4.txt.
// In the home trash a record's path is absolute; in the volume's own trash it is relative to the
// volume's top. The stored file name is never percent-encoded, but the record's path is.
TEST_F(UtcClock, TheTrashRecordsWhereEachFileCameFromAndNeverReusesAName) {
  const std::string uid = std::to_string(::getuid());
  struct Case {
    const char* what;
    bool other_volume;
    std::string trash;  // below the temporary folder
    bool absolute;      // the records' paths: absolute, or from the volume's top
  };
  const std::vector<Case> cases = {
      {"home trash", false, "home/Trash", true},
      {"the volume's own trash", true, "vol/.Trash-" + uid, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DisposalScene s(DeletionMode::Trash,
                    {{"a/x.txt", "first"},
                     {"b/x.txt", "second"},
                     {"c/x.txt", "third"},
                     {"my file %.txt", "odd"}},
                    c.other_volume);
    // A file in the trash without its record still holds its name.
    s.t.Write(c.trash + "/files/x.3.txt", "orphan");
    const std::string from = c.absolute ? s.root + "/vol/target/" : "target/";
    const std::string files = s.root + "/" + c.trash + "/files/";
    std::vector<std::string> notes;
    for (const char* rel : {"a/x.txt", "b/x.txt", "c/x.txt", "my file %.txt"}) {
      std::string note;
      FsError error;
      ASSERT_TRUE(s.disposal->Dispose(rel, note, &error)) << rel << ": " << error.reason;
      notes.push_back(note);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"moved to the trash: " + files + "x.txt",
                                               "moved to the trash: " + files + "x.2.txt",
                                               "moved to the trash: " + files + "x.4.txt",
                                               "moved to the trash: " + files + "my file %.txt"}));
    EXPECT_EQ(test::ListTree(s.t.Path(c.trash)),
              (Tree{{"files/x.txt", "first"},
                    {"files/x.2.txt", "second"},
                    {"files/x.3.txt", "orphan"},
                    {"files/x.4.txt", "third"},
                    {"files/my file %.txt", "odd"},
                    {"info/x.txt.trashinfo", Record(from + "a/x.txt")},
                    {"info/x.2.txt.trashinfo", Record(from + "b/x.txt")},
                    {"info/x.4.txt.trashinfo", Record(from + "c/x.txt")},
                    {"info/my file %.txt.trashinfo", Record(from + "my%20file%20%25.txt")}}));
    // Only the files move, so the folders they sat in remain, empty.
    EXPECT_EQ(test::ListTree(s.t.Path("vol/target")), (Tree{{"a/", ""}, {"b/", ""}, {"c/", ""}}));
  }
}

// Whatever stops a move, the file stays where it was, nothing is deleted, and no record is left
// for a file the trash does not hold.
TEST_F(UtcClock, AFileThatCannotGoToTheTrashStaysAndLeavesNoRecord) {
  // Each case breaks one step of the move. The move itself fails across devices, the record file
  // cannot be written, or a plain file sits where the volume's trash folder should be. Dispose
  // must then fail, naming the case's cause after "not moved to the trash".
  const std::string uid = std::to_string(::getuid());
  struct Case {
    const char* what;
    std::function<void(DisposalScene&)> prepare;
    std::string reason;  // part of the failure's reason
  };
  const std::vector<Case> cases = {
      {"another file system",
       [](DisposalScene& s) {
         s.fs.failing_moves[s.t.Path("vol/target/a.txt")] = "Invalid cross-device link";
       },
       "Invalid cross-device link"},
      {"no record can be written",
       [](DisposalScene& s) {
         // The info folder is made beforehand, so the failing write lands on the record file
         // itself.
         s.t.MakeFolder("home/Trash/info");
         s.fs.failing_writes.insert(s.t.Path("home/Trash/info/a.txt.trashinfo"));
       },
       "its record"},
      {"the volume has no usable trash",
       [uid](DisposalScene& s) {
         s.fs.mount_ids[s.root + "/vol"] = 4242;
         // With the volume's trash unusable, Dispose fails rather than falling back to the home
         // trash.
         s.t.Write("vol/.Trash-" + uid, "a file where the trash should be");
       },
       ".Trash-" + uid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DisposalScene s(DeletionMode::Trash, {{"a.txt", "keep me"}});
    c.prepare(s);
    std::string note;
    FsError error;
    EXPECT_FALSE(s.disposal->Dispose("a.txt", note, &error));
    EXPECT_NE(error.reason.find("not moved to the trash"), std::string::npos) << error.reason;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    EXPECT_EQ(s.t.Read("vol/target/a.txt"), "keep me");
    Tree trash = test::ListTree(s.t.Path("home/Trash"));
    EXPECT_EQ(trash.count("info/a.txt.trashinfo"), 0u);
  }
}

// The run folder is the versions folder plus VersionsStamp of the run's start, and the file's
// relative path is kept below it. A second disposal of the same path in the same run is numbered
// like a collision in the trash, and the emptied a/b folder stays in the target.
TEST_F(UtcClock, VersionsKeepTheRelativePathBelowTheRunsFolder) {
  DisposalScene s(DeletionMode::Versions, {{"a/b/x.txt", "one"}, {"y", "two"}});
  const std::string run = std::string(kVersionsFolder) + "/2026-06-13 13.04.05/";
  std::string note;
  ASSERT_TRUE(s.disposal->Dispose("a/b/x.txt", note));
  EXPECT_EQ(note, "moved to the versions folder: " + s.t.Path("vol/target/" + run + "a/b/x.txt"));
  ASSERT_TRUE(s.disposal->Dispose("y", note));
  // The same file replaced twice in one run keeps both old versions.
  s.t.Write("vol/target/a/b/x.txt", "three");
  ASSERT_TRUE(s.disposal->Dispose("a/b/x.txt", note));
  EXPECT_EQ(test::ListTree(s.t.Path("vol/target")), (Tree{{"a/b/", ""},
                                                          {run + "a/b/x.txt", "one"},
                                                          {run + "a/b/x.2.txt", "three"},
                                                          {run + "y", "two"}}));
}

TEST_F(UtcClock, AVersionsLevelThatIsNotAFolderIsNeverGoneThrough) {
  // One case turns the versions folder itself into a link to "elsewhere"; the other keeps that
  // folder real and makes the run folder inside it the link. In both cases Dispose fails, the file
  // stays, and nothing lands in "elsewhere".
  for (const char* level : {"", "/2026-06-13 13.04.05"}) {
    SCOPED_TRACE(level);
    DisposalScene s(DeletionMode::Versions, {{"x", "keep"}});
    s.t.MakeFolder("elsewhere");
    if (*level) s.t.MakeFolder(std::string("vol/target/") + kVersionsFolder);
    ASSERT_EQ(::symlink(s.t.Path("elsewhere").c_str(),
                        s.t.Path(std::string("vol/target/") + kVersionsFolder + level).c_str()),
              0);
    std::string note;
    FsError error;
    EXPECT_FALSE(s.disposal->Dispose("x", note, &error));
    EXPECT_NE(error.reason.find("not moved to the versions folder"), std::string::npos);
    EXPECT_EQ(s.t.Read("vol/target/x"), "keep");
    EXPECT_EQ(test::ListTree(s.t.Path("elsewhere")), Tree());
  }
}

// Permanent deletion clears any earlier note and removes the file. BeforeReplace returning false
// means nothing is done before a copy replaces a file, and the trash is never touched.
TEST_F(UtcClock, PermanentDeletesAndReplacesAsBefore) {
  DisposalScene s(DeletionMode::Permanent, {{"x", "gone"}});
  std::string note = "stale";
  ASSERT_TRUE(s.disposal->Dispose("x", note));
  EXPECT_EQ(note, "");
  EXPECT_EQ(test::ListTree(s.t.Path("vol/target")), Tree());
  EXPECT_FALSE(s.disposal->BeforeReplace("x", note));  // the copy renames over the old file
  EXPECT_EQ(test::ListTree(s.t.Path("home/Trash")), Tree());
}

}  // namespace
}  // namespace bw
