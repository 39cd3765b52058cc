/*
 * Exercises folder handles opened from a root on the real file system: reads, listings and stats
 * below the root, how each failure is sorted into missing, existing or neither, refusal to follow
 * symbolic links, folder creation, removal, exclusive file creation, copies through a temporary
 * with an optional replace hook, and moves between open folders. Each TEST_P case runs twice
 * through the fixture, once per resolution mode. TempTree builds each tree. Raw POSIX and
 * std::filesystem calls arrange links, permissions, times and renames behind the handle's back.
 * The last tests cover temporary names: who owns one, and when it counts as stale and is removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_system.h"
#include "platform/posix_folder_resolution.h"
#include "platform/temporary_name.h"
#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

namespace fsys = std::filesystem;
using test::TempTree;

// Drains the reader through a 64-byte buffer until Read returns zero or a negative count, so a
// failed read simply ends the text; longer contents take several calls.
std::string ReadAll(FileReader& reader) {
  std::string out;
  uint8_t buffer[64];
  for (int64_t n; (n = reader.Read(buffer, sizeof buffer)) > 0;) {
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return out;
}

// Every case runs with the kernel's one-call resolution and with the level-by-level one.
class FolderHandleTest : public ::testing::TestWithParam<bool> {
 protected:
  // GetParam is true for the level-by-level resolution. The switch is set through a free function
  // rather than on a handle, so TearDown turns it off again before the next test runs.
  void SetUp() override { UseStepwiseResolution(GetParam()); }
  void TearDown() override { UseStepwiseResolution(false); }

  // EXPECT_NE is used here because gtest's ASSERT macros can only appear in functions returning
  // void. Callers still dereference the result, so a null root fails the expectation first and
  // then ends the test.
  std::unique_ptr<FolderHandle> Root(const TempTree& tree) {
    auto root = RealFileSystem().OpenFolderRoot(tree.root());
    EXPECT_NE(root, nullptr);
    return root;
  }
};

// The name generator gives the two instances readable suffixes, Kernel for false and Stepwise for
// true, in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Resolution, FolderHandleTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Stepwise" : "Kernel"; });

TEST_P(FolderHandleTest, ReadsListsAndStatsBelowTheRoot) {
  TempTree tree({{"a.txt", "top"}, {"sub/deep/b.txt", "bee"}});
  auto root = Root(tree);
  auto reader = root->OpenRead("sub/deep/b.txt");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadAll(*reader), "bee");
  std::vector<FolderEntry> entries;
  // Listing is one level deep: sub holds only the folder deep, not the file two levels down.
  ASSERT_TRUE(root->List("sub", entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "deep");
  EXPECT_EQ(entries[0].kind, EntryKind::Folder);
  auto st = root->Stat("sub/deep/b.txt");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->kind, EntryKind::File);
  EXPECT_EQ(st->size, 3);
  // PathOf joins the handle's own location with the relative name, so a handle opened on sub
  // yields the same absolute path as the root does for the longer name.
  EXPECT_EQ(root->PathOf("sub/deep"), tree.Path("sub/deep"));
  auto sub = root->OpenFolder("sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->PathOf("deep/b.txt"), tree.Path("sub/deep/b.txt"));
  EXPECT_TRUE(sub->Stat("deep/b.txt"));
}

// Only "does not exist" may be taken for a deletion; every other failure says nothing about it.
TEST_P(FolderHandleTest, SaysMissingOnlyWhenTheSystemSaysSo) {
  TempTree tree({{"file.txt", "x"}, {"sub/b.txt", "b"}, {"outside/secret.txt", "s"}});
  fsys::create_directory_symlink(tree.Path("outside"), tree.Path("link"));
  fsys::create_symlink(tree.Path("file.txt"), tree.Path("filelink"));
  auto root = Root(tree);
  struct Case {
    const char* relative;
    bool missing;
  };
  // Every case must fail to open. missing is expected only where a name on the way is absent, or a
  // plain file stands where a folder is needed (file.txt/b.txt). Links, dot-dot, an absolute path
  // and an empty component fail without claiming missing, and every failure carries a reason.
  for (const Case& c :
       {Case{"nope.txt", true}, Case{"sub/nope.txt", true}, Case{"nofolder/b.txt", true},
        Case{"file.txt/b.txt", true}, Case{"link/secret.txt", false}, Case{"filelink", false},
        Case{"../outside/secret.txt", false}, Case{"sub/../file.txt", false},
        Case{"/etc/hostname", false}, Case{"sub//b.txt", false}}) {
    SCOPED_TRACE(c.relative);
    FsError error;
    EXPECT_EQ(root->OpenRead(c.relative, &error), nullptr);
    EXPECT_EQ(error.missing, c.missing) << error.reason;
    EXPECT_FALSE(error.reason.empty());
  }
  // A link is reported as itself, never followed.
  auto st = root->Stat("link");
  ASSERT_TRUE(st);
  // Kind Other rather than Folder shows the link itself was examined, not the folder it points to.
  EXPECT_EQ(st->kind, EntryKind::Other);
  FsError error;
  EXPECT_FALSE(root->Stat("link/secret.txt", &error));
  EXPECT_FALSE(error.missing);
  EXPECT_EQ(root->OpenFolder("link", &error), nullptr);
  std::vector<FolderEntry> entries;
  EXPECT_FALSE(root->List("link", entries, &error));
  EXPECT_FALSE(root->RemoveFile("link/secret.txt", &error));
  // The refused removal through the link leaves the file outside the root in place.
  EXPECT_TRUE(fsys::exists(tree.Path("outside/secret.txt")));
}

// A folder renamed away and replaced by a link after it was opened: the handle stays on the
// folder it opened, and a new lookup through the name refuses the link.
TEST_P(FolderHandleTest, AHandleStaysOnItsFolderWhenTheNameIsSwappedForALink) {
  TempTree tree({{"sub/b.txt", "mine"}, {"elsewhere/b.txt", "theirs"}});
  auto root = Root(tree);
  auto sub = root->OpenFolder("sub");
  ASSERT_NE(sub, nullptr);
  // The rename and the new link both happen after sub was opened, so only the handle already held
  // still refers to the moved folder.
  fsys::rename(tree.Path("sub"), tree.Path("moved"));
  fsys::create_directory_symlink(tree.Path("elsewhere"), tree.Path("sub"));

  auto reader = sub->OpenRead("b.txt");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadAll(*reader), "mine");
  // Removal through the held handle lands in the moved folder; the file behind the new link keeps
  // its content.
  ASSERT_TRUE(sub->RemoveFile("b.txt"));
  EXPECT_EQ(tree.Read("elsewhere/b.txt"), "theirs");
  FsError error;
  // A fresh lookup of sub from the root now meets the link and refuses, and this refusal is not
  // reported as missing.
  EXPECT_FALSE(root->RemoveFile("sub/b.txt", &error));
  EXPECT_FALSE(error.missing);
  EXPECT_EQ(tree.Read("elsewhere/b.txt"), "theirs");
}

TEST_P(FolderHandleTest, CreatesAndRemoves) {
  TempTree tree({{"a.txt", "a"}, {"sub/keep/x", "x"}});
  auto root = Root(tree);
  EXPECT_TRUE(root->CreateFolder("new"));
  EXPECT_TRUE(root->CreateFolder("new/deeper"));
  EXPECT_TRUE(fsys::is_directory(tree.Path("new/deeper")));
  FsError error;
  // A parent that is absent makes CreateFolder fail with missing set, so it creates one level
  // only, never the levels above.
  EXPECT_FALSE(root->CreateFolder("absent/deeper", &error));
  EXPECT_TRUE(error.missing);
  EXPECT_TRUE(root->RemoveFile("a.txt"));
  EXPECT_FALSE(fsys::exists(tree.Path("a.txt")));
  // RemoveFile refuses a folder even when it is not empty, and that refusal is not missing.
  EXPECT_FALSE(root->RemoveFile("sub/keep", &error)) << "never a folder";
  EXPECT_FALSE(error.missing);
  EXPECT_TRUE(fsys::exists(tree.Path("sub/keep/x")));
}

TEST_P(FolderHandleTest, CopiesWithTimeAndModeThroughATemporary) {
  TempTree source({{"sub/a.bin", "payload"}});
  TempTree target({{"old/a.bin", "stale"}});
  ::chmod(source.Path("sub/a.bin").c_str(), 0640);
  // Forty-eight hours back, so a copy that merely stamped the current time would not match.
  const auto when = fsys::file_time_type::clock::now() - std::chrono::hours(48);
  fsys::last_write_time(source.Path("sub/a.bin"), when);
  auto from = Root(source);
  auto to = Root(target);
  ASSERT_TRUE(to->CopyFileFrom(*from, "sub/a.bin", "old/a.bin"));
  EXPECT_EQ(target.Read("old/a.bin"), "payload");
  EXPECT_EQ(fsys::last_write_time(target.Path("old/a.bin")), when);
  struct stat st;
  ASSERT_EQ(::stat(target.Path("old/a.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(to->List("old", entries));
  // Only the copied file is left in old, so the temporary written beside the target was renamed
  // over it, not left behind.
  EXPECT_EQ(entries.size(), 1u) << "no temporary left beside it";
}

TEST_P(FolderHandleTest, ACopyNeverReplacesAFolderNorWritesThroughALink) {
  TempTree source({{"a.bin", "payload"}});
  TempTree target({{"a.bin/inside.txt", "kept"}, {"elsewhere/x", "x"}});
  fsys::create_directory_symlink(target.Path("elsewhere"), target.Path("sub"));
  auto from = Root(source);
  auto to = Root(target);
  FsError error;
  // A target name taken by a folder is refused with a reason mentioning the folder, and the
  // folder's contents stay.
  EXPECT_FALSE(to->CopyFileFrom(*from, "a.bin", "a.bin", &error));
  EXPECT_NE(error.reason.find("folder"), std::string::npos) << error.reason;
  EXPECT_EQ(target.Read("a.bin/inside.txt"), "kept");
  // sub is a link into elsewhere; the copy through it is refused and nothing appears at the link's
  // destination.
  EXPECT_FALSE(to->CopyFileFrom(*from, "a.bin", "sub/a.bin", &error));
  EXPECT_FALSE(fsys::exists(target.Path("elsewhere/a.bin")));
}

TEST_P(FolderHandleTest, MovesNeverReplaceAnythingNorGoThroughALink) {
  TempTree tree(
      {{"a.txt", "a"}, {"b.txt", "b"}, {"dest/taken.txt", "taken"}, {"elsewhere/x", "x"}});
  fsys::create_directory_symlink(tree.Path("elsewhere"), tree.Path("link"));
  fsys::create_symlink(tree.Path("elsewhere/x"), tree.Path("file-link"));
  auto root = Root(tree);
  auto dest = root->OpenFolder("dest");
  ASSERT_NE(dest, nullptr);
  struct Case {
    const char* what;
    std::string from;
    FolderHandle* to;
    std::string to_relative;
    bool ok;
    bool exists;
  };
  // The cases run in order on one tree, so each depends on the earlier ones: a.txt is still at the
  // root for the first four because each of them fails, and only the fifth moves it. exists is set
  // only when the target name is already taken, a link's name included; a path through a link and
  // a missing source leave it unset.
  const std::vector<Case> cases = {
      {"onto a taken name", "a.txt", dest.get(), "taken.txt", false, true},
      {"onto a link's name", "a.txt", root.get(), "file-link", false, true},
      {"through a link", "a.txt", root.get(), "link/a.txt", false, false},
      {"a missing file", "absent", dest.get(), "absent", false, false},
      {"into another open folder", "a.txt", dest.get(), "a.txt", true, false},
      {"within one folder", "b.txt", root.get(), "c.txt", true, false},
      {"a link moves as itself", "file-link", dest.get(), "moved-link", true, false},
  };
  for (const auto& c : cases) {
    FsError error;
    EXPECT_EQ(root->MoveTo(c.from, *c.to, c.to_relative, &error), c.ok) << c.what;
    EXPECT_EQ(error.exists, c.exists) << c.what << ": " << error.reason;
  }
  EXPECT_EQ(tree.Read("dest/taken.txt"), "taken");
  EXPECT_EQ(tree.Read("dest/a.txt"), "a");
  EXPECT_EQ(tree.Read("c.txt"), "b");
  // The link moved as a link, and the file it points to keeps its content.
  EXPECT_TRUE(fsys::is_symlink(tree.Path("dest/moved-link")));
  EXPECT_EQ(tree.Read("elsewhere/x"), "x");
  EXPECT_FALSE(fsys::exists(tree.Path("elsewhere/a.txt")));
}

TEST_P(FolderHandleTest, ExclusiveFilesAndOwnerOnlyFolders) {
  TempTree tree({{"taken", "old"}, {"elsewhere/x", "x"}});
  // dangling points at elsewhere/new, which does not exist. Creating through it would make that
  // file, which the last check of the loop rules out.
  fsys::create_symlink(tree.Path("elsewhere/new"), tree.Path("dangling"));
  auto root = Root(tree);
  FsError error;
  ASSERT_TRUE(root->CreateFileExclusive("new", "contents", &error)) << error.reason;
  EXPECT_EQ(tree.Read("new"), "contents");
  struct stat st;
  ASSERT_EQ(::stat(tree.Path("new").c_str(), &st), 0);
  // The new file carries no group or other permission bits.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Each name is already taken, by a file, by a dangling link, and by the file just made; each
  // attempt must fail with exists set.
  for (const char* taken : {"taken", "dangling", "new"}) {
    FsError again;
    EXPECT_FALSE(root->CreateFileExclusive(taken, "other", &again)) << taken;
    EXPECT_TRUE(again.exists) << taken;
  }
  EXPECT_EQ(tree.Read("taken"), "old");
  EXPECT_FALSE(fsys::exists(tree.Path("elsewhere/new"))) << "written through a link";

  // With true as the third argument the folder gets mode 0700 (the error is passed as null). Both
  // stat and the handle's own Stat must report it, with the effective user as owner.
  ASSERT_TRUE(root->CreateFolder("private", nullptr, true));
  ASSERT_EQ(::stat(tree.Path("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto facts = root->Stat("private");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->mode, 0700u);
  EXPECT_EQ(facts->owner, static_cast<uint32_t>(::geteuid()));
}

// The hook runs only when there is an old file to take the place of, after the new one is whole;
// when it fails, the old file is where it was and no temporary is left.
TEST_P(FolderHandleTest, ACopyLetsItsHookMoveTheOldFileAwayFirst) {
  struct Case {
    const char* what;
    bool target_exists;
    bool hook_succeeds;
    bool ok;
    std::string kept;  // what "kept/a.bin" holds afterwards, "" when nothing
  };
  // Each case starts from fresh trees. With an old a.bin the hook moves it into kept, where it
  // survives. When the hook fails, the copy fails with the hook's reason and a.bin still holds
  // old. With no old file the hook is never called.
  const std::vector<Case> cases = {
      {"old file moved away", true, true, true, "old"},
      {"the hook fails", true, false, false, ""},
      {"no old file: no hook", false, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree source({{"a.bin", "new"}});
    TempTree target;
    target.MakeFolder("kept");
    if (c.target_exists) target.Write("a.bin", "old");
    auto from = Root(source);
    auto to = Root(target);
    int calls = 0;
    std::string seen_temporary;
    // While it runs, the hook reads any temporary it finds in the target root. This shows the new
    // content was already written in full before the old file is moved.
    const ReplaceHook hook = [&](FsError* error) {
      ++calls;
      // The new file is already complete beside the old one.
      std::vector<FolderEntry> entries;
      to->List("", entries);
      for (const auto& e : entries) {
        // TemporaryOwner yields a value only for names that follow the temporary pattern, so this
        // picks out the copy's own temporary.
        if (TemporaryOwner(e.name)) seen_temporary = target.Read(e.name);
      }
      if (!c.hook_succeeds) {
        *error = FsError{"the trash is full", false};
        return false;
      }
      return to->MoveTo("a.bin", *to, "kept/a.bin", error);
    };
    FsError error;
    EXPECT_EQ(to->CopyFileFrom(*from, "a.bin", "a.bin", &error, hook), c.ok) << error.reason;
    EXPECT_EQ(calls, c.target_exists ? 1 : 0);
    if (c.target_exists) {
      EXPECT_EQ(seen_temporary, "new");
    }
    if (!c.ok) {
      EXPECT_EQ(error.reason, "the trash is full");
    }
    EXPECT_EQ(target.Read("a.bin"), c.ok ? "new" : "old");
    EXPECT_EQ(fsys::exists(target.Path("kept/a.bin")), !c.kept.empty());
    if (!c.kept.empty()) {
      EXPECT_EQ(target.Read("kept/a.bin"), c.kept);
    }
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(to->List("", entries));
    // The root should hold only kept and a.bin; any third entry would be a leftover temporary.
    EXPECT_EQ(entries.size(), 2u) << "a temporary was left behind";
  }
}

// What ReadWholeFiles told of each file, as one line: how it ended, the kind and size it saw,
// why it could not be opened, and the bytes it handed over.
class WholeFileRecorder : public WholeFileSink {
 public:
  // Both vectors are sized up front to the number of names, because ReadWholeFiles reports by
  // index and each slot is filled at that index.
  explicit WholeFileRecorder(size_t files) : bytes_(files), lines(files) {}
  // Blocks for one file are appended in arrival order, so a file split over several blocks is
  // rebuilt whole.
  void Block(size_t index, const uint8_t* data, size_t size) override {
    bytes_[index].append(reinterpret_cast<const char*>(data), size);
  }
  // Enum values print as integers and a null status prints as dashes, so the outcomes of the two
  // implementations compare as plain text.
  void Done(size_t index, WholeRead end, const FileStat* status, const FsError& error) override {
    lines[index] = std::to_string(static_cast<int>(end)) + " kind " +
                   (status ? std::to_string(static_cast<int>(status->kind)) : "-") + " size " +
                   (status ? std::to_string(status->size) : "-") + " '" + error.reason + "' " +
                   bytes_[index];
  }

 private:
  std::vector<std::string> bytes_;

 public:
  std::vector<std::string> lines;
};

// The host's own way of reading a folder's files whole answers exactly as the generic calls do
// (what a decorated file system uses), file by file, whatever is found under each name, and in a
// folder that is reached through a link.
TEST_P(FolderHandleTest, ReadWholeFilesAnswersAsTheGenericCalls) {
  const std::string big(100, 'b');
  // Under f the tree holds one entry of each kind: text, empty, large, a link to a.txt, a FIFO and
  // a folder. gone is absent, and top exists only at the root.
  TempTree tree({{"f/a.txt", "hello"}, {"f/empty", ""}, {"f/big", big}, {"top", "t"}});
  tree.MakeFolder("f/dir");
  ASSERT_EQ(::symlink("a.txt", tree.Path("f/link").c_str()), 0);
  ASSERT_EQ(::mkfifo(tree.Path("f/fifo").c_str(), 0600), 0);
  // linked is a relative link to f, so a read through it must be answered the same way by both
  // implementations.
  ASSERT_EQ(::symlink("f", tree.Path("linked").c_str()), 0);
  auto root = Root(tree);
  // A FaultyFileSystem with no faults set supplies the generic implementation to compare against.
  test::FaultyFileSystem generic_fs;
  auto generic = generic_fs.OpenFolderRoot(tree.root());
  ASSERT_NE(generic, nullptr);
  const std::vector<std::string_view> names = {"a.txt", "empty", "big",  "link",
                                               "fifo",  "dir",   "gone", "top"};
  const std::string link_reason = "a symbolic link is in the way, and links are never followed";
  // The folders tried are f itself, the root, a link to f and one that does not exist. Only f has
  // its lines checked exactly; the others are checked only for agreement between the two.
  for (const char* folder : {"f", "", "linked", "no-such"}) {
    for (bool skip_empty : {false, true}) {
      SCOPED_TRACE(std::string(folder) + (skip_empty ? ", skipping empty files" : ""));
      std::vector<uint8_t> buffer(16);  // several blocks for the big one
      WholeFileRecorder fast(names.size()), slow(names.size());
      root->ReadWholeFiles(folder, names, skip_empty, buffer, nullptr, fast);
      generic->ReadWholeFiles(folder, names, skip_empty, buffer, nullptr, slow);
      EXPECT_EQ(fast.lines, slow.lines);
      if (std::string_view(folder) != "f") continue;
      EXPECT_EQ(fast.lines[0], "0 kind 0 size 5 '' hello");
      // With skip_empty set, the empty file ends with a different outcome code but the same stat
      // and no bytes.
      EXPECT_EQ(fast.lines[1], skip_empty ? "5 kind 0 size 0 '' " : "0 kind 0 size 0 '' ");
      EXPECT_EQ(fast.lines[2], "0 kind 0 size 100 '' " + big);
      // The link is refused with the fixed reason and hands over no bytes.
      EXPECT_EQ(fast.lines[3], "2 kind 2 size 5 '" + link_reason + "' ");
      EXPECT_EQ(fast.lines[4].substr(0, 9), "3 kind 2 ");  // a FIFO opens, but is no file
      EXPECT_EQ(fast.lines[5].substr(0, 9), "3 kind 1 ");
      // gone is absent and top exists only at the root, so both fail before any stat, and kind and
      // size print as dashes.
      EXPECT_EQ(fast.lines[6], "1 kind - size - 'No such file or directory' ");
      EXPECT_EQ(fast.lines[7], "1 kind - size - 'No such file or directory' ");
    }
  }
}

// A folder that can be listed but not entered, and one that can be entered but not listed.
TEST_P(FolderHandleTest, PermissionFailuresAreNotMissing) {
  // Skipped where the process can read folders regardless of mode, since none of the refusals
  // below would happen.
  if (!test::FilePermissionsAreEnforced()) GTEST_SKIP() << "this process reads any folder";
  TempTree tree({{"listonly/a.txt", "a"}, {"enteronly/b.txt", "b"}});
  ::chmod(tree.Path("listonly").c_str(), 0644);
  ::chmod(tree.Path("enteronly").c_str(), 0111);
  auto root = Root(tree);
  std::vector<FolderEntry> entries;
  // Mode 0644 allows reading the names but not searching, so the folder lists while nothing inside
  // can be opened or stat'ed.
  EXPECT_TRUE(root->List("listonly", entries));
  FsError error;
  EXPECT_EQ(root->OpenRead("listonly/a.txt", &error), nullptr);
  EXPECT_FALSE(error.missing);
  EXPECT_FALSE(root->Stat("listonly/a.txt", &error));
  EXPECT_FALSE(error.missing);
  // Mode 0111 allows searching without reading: the folder cannot be listed, yet a known name
  // inside it opens.
  EXPECT_FALSE(root->List("enteronly", entries, &error));
  EXPECT_FALSE(error.missing);
  EXPECT_NE(root->OpenRead("enteronly/b.txt"), nullptr);
  ::chmod(tree.Path("listonly").c_str(), 0755);
  ::chmod(tree.Path("enteronly").c_str(), 0755);
}

// TemporaryName puts a dot, the original name and .bwtmp- in front of the owner's process number
// and one more field. TemporaryOwner reads that number back, and each malformed variant in the
// loop yields nothing.
TEST(TemporaryName, IsRecognisedAndKeepsItsOwnersNumber) {
  const std::string name = TemporaryName("report.html");
  EXPECT_EQ(name.rfind(".report.html.bwtmp-", 0), 0u) << name;
  EXPECT_EQ(TemporaryOwner(name), static_cast<int64_t>(::getpid()));
  EXPECT_EQ(TemporaryOwner(".a.bwtmp-12-3"), 12);
  for (const char* other : {"a.bwtmp-12-3", ".a.bwtmp-12", ".a.bwtmp-x-3", ".a.bwtmp--3",
                            ".a.bwtmp-12-", ".bwtmp-12-3", ".report.html"}) {
    EXPECT_FALSE(TemporaryOwner(other)) << other;
  }
  // A 400-character name is shortened so that the temporary stays within 255 bytes, a usual limit
  // on a single name.
  EXPECT_LE(TemporaryName(std::string(400, 'n')).size(), 255u);
}

// Times are nanosecond counts. A temporary modified two minutes before now, whose process has
// ended, is stale. One modified ten nanoseconds earlier is not, nor is this process's own, nor
// init's, and a plain name is no temporary at all.
TEST(TemporaryName, OnlyQuietTemporariesOfEndedProcessesAreStale) {
  // A process number no process has: above the kernel's limit.
  const std::string ended = ".a.bwtmp-4194999-0";
  const std::string mine = TemporaryName("a");
  const std::string running = ".a.bwtmp-1-0";  // init always runs
  constexpr int64_t kMinute = int64_t{60} * 1000000000;
  const int64_t now = int64_t{1800000000} * 1000000000;
  EXPECT_TRUE(IsStaleTemporary(ended, now - 2 * kMinute, now));
  EXPECT_FALSE(IsStaleTemporary(ended, now - 10, now)) << "still being written, perhaps";
  EXPECT_FALSE(IsStaleTemporary(mine, now - 2 * kMinute, now));
  EXPECT_FALSE(IsStaleTemporary(running, now - 2 * kMinute, now));
  EXPECT_FALSE(IsStaleTemporary("report.html", now - 2 * kMinute, now));
}

// Every entry is aged by an hour, so only ownership decides. Of the three temporaries, only the
// one whose process has ended is removed, and the returned count is 1.
TEST(TemporaryName, StaleOnesAreRemovedFromAListedFolder) {
  TempTree tree({{"a.txt", "a"}, {".a.txt.bwtmp-4194999-0", "partial"}, {".a.txt.bwtmp-1-0", "p"}});
  const std::string mine = TemporaryName("a.txt");
  tree.Write(mine, "in progress");
  const auto old = fsys::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fsys::directory_iterator(tree.root())) {
    fsys::last_write_time(entry.path(), old);
  }
  auto root = RealFileSystem().OpenFolderRoot(tree.root());
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(root->List("", entries));
  EXPECT_EQ(RemoveStaleTemporaries(*root, "", entries), 1);
  EXPECT_FALSE(fsys::exists(tree.Path(".a.txt.bwtmp-4194999-0")));
  EXPECT_TRUE(fsys::exists(tree.Path(".a.txt.bwtmp-1-0")));
  EXPECT_TRUE(fsys::exists(tree.Path(mine)));
  EXPECT_TRUE(fsys::exists(tree.Path("a.txt")));
}

}  // namespace
}  // namespace bw
