/*
 * Tests where trashed files go. HomeTrashFolder is derived from XDG_DATA_HOME and home.
 * TopdirTrashCandidates takes the status of a volume's shared ".Trash" and a uid. OpenTrashFor
 * picks the home trash or the volume's own, with mount ids supplied by FaultyFileSystem, and
 * creates its files and info folders. VolumeTop walks up a path while the mount id stays the same.
 */
#include "platform/trash_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

TEST(HomeTrashFolder, FollowsTheXdgRules) {
  struct Case {
    std::string xdg, home, expected;
  };
  // An empty result means there is no home trash: no XDG data folder and a home that is empty or
  // relative. A data folder of "/" gives "/Trash".
  const std::vector<Case> cases = {
      {"/data", "/home/u", "/data/Trash"},
      {"/data/", "/home/u", "/data/Trash"},
      {"", "/home/u", "/home/u/.local/share/Trash"},
      {"relative/data", "/home/u/", "/home/u/.local/share/Trash"},  // a relative one is ignored
      {"", "/", "/.local/share/Trash"},
      {"/", "/home/u", "/Trash"},
      {"", "", ""},
      {"", "not/absolute", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HomeTrashFolder(c.xdg, c.home), c.expected) << c.xdg << " | " << c.home;
  }
}

TEST(TopdirTrashCandidates, TheSharedTrashOnlyWhenARealStickyFolder) {
  // Builds a status with only the kind and mode set, which is all the candidate choice looks at.
  auto facts = [](EntryKind kind, uint32_t mode) {
    FileStat st;
    st.kind = kind;
    st.mode = mode;
    return std::optional<FileStat>(st);
  };
  struct Case {
    const char* what;
    std::optional<FileStat> shared;
    std::vector<std::string> expected;
  };
  // The shared ".Trash/1000" comes before ".Trash-1000" only for a folder with the sticky bit
  // (01777). A link, reported as Other, or a file never qualifies.
  const std::vector<Case> cases = {
      {"nothing there", std::nullopt, {".Trash-1000"}},
      {"sticky folder", facts(EntryKind::Folder, 01777), {".Trash/1000", ".Trash-1000"}},
      {"folder without the sticky bit", facts(EntryKind::Folder, 0777), {".Trash-1000"}},
      {"a link (reported as itself)", facts(EntryKind::Other, 01777), {".Trash-1000"}},
      {"a file", facts(EntryKind::File, 01777), {".Trash-1000"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TopdirTrashCandidates(c.shared, 1000), c.expected) << c.what;
}

// A target folder "vol/target" on a volume mounted (as the file-system seam tells it) at "vol",
// and a home trash on another mount, unless the case puts it on the same one.
TEST(OpenTrashFor, ChoosesTheHomeTrashOrTheVolumesOwn) {
  // The real uid is used because OpenTrashFor creates real folders named from it, and the test
  // checks them on disk.
  const uint32_t uid = static_cast<uint32_t>(::getuid());
  const std::string own = ".Trash-" + std::to_string(uid);
  struct Case {
    const char* what;
    bool home_on_the_volume;
    std::function<void(const test::TempTree&)> prepare;
    std::string expected;  // the trash below the temporary folder; "" when there is none
    // The expected topdir, relative to the temporary folder. An empty value means the home trash
    // was chosen, so there is no topdir.
    std::string topdir;
  };
  const std::vector<Case> cases = {
      {"same mount as the home trash", true, nullptr, "home/Trash", ""},
      {"no shared trash: our own is made", false, nullptr, "vol/" + own, "vol"},
      {"sticky shared trash", false,
       [](const test::TempTree& t) {
         t.MakeFolder("vol/.Trash");
         ::chmod(t.Path("vol/.Trash").c_str(), 01777);
       },
       "vol/.Trash/" + std::to_string(uid), "vol"},
      {"shared trash without the sticky bit", false,
       [](const test::TempTree& t) {
         t.MakeFolder("vol/.Trash");
         ::chmod(t.Path("vol/.Trash").c_str(), 0777);
       },
       "vol/" + own, "vol"},
      {"shared trash is a link to a sticky folder", false,
       [](const test::TempTree& t) {
         // The shared trash is a link to a sticky folder. The link itself is judged, not its
         // target, so the volume's own trash is used instead.
         t.MakeFolder("elsewhere");
         ::chmod(t.Path("elsewhere").c_str(), 01777);
         ::symlink(t.Path("elsewhere").c_str(), t.Path("vol/.Trash").c_str());
       },
       "vol/" + own, "vol"},
      {"our own trash is a link", false,
       [own](const test::TempTree& t) {
         // Our own trash is a link, so the call must fail rather than create files or info through
         // it.
         t.MakeFolder("elsewhere");
         ::symlink(t.Path("elsewhere").c_str(), t.Path("vol/" + own).c_str());
       },
       "", ""},
      {"our own trash is a file", false,
       [own](const test::TempTree& t) { t.Write("vol/" + own, "x"); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempTree t;
    t.MakeFolder("vol/target");
    t.MakeFolder("home");
    if (c.prepare) c.prepare(t);
    // Mount ids and expected paths are built from the resolved root, so they share the spelling of
    // real paths.
    const std::string root = *RealFileSystem().RealPath(t.root());
    test::FaultyFileSystem fs;
    // 4242 is the volume's mount id. Home gets the same id only in the first case, which makes the
    // home trash the choice.
    fs.mount_ids[root + "/vol"] = 4242;
    if (c.home_on_the_volume) fs.mount_ids[root + "/home"] = 4242;
    std::string why;
    auto trash = OpenTrashFor(fs, root + "/vol/target", root + "/home/Trash", uid, &why);
    if (c.expected.empty()) {
      EXPECT_FALSE(trash);
      // On failure, the reason names the volume's own trash folder.
      EXPECT_NE(why.find(own), std::string::npos) << why;
      struct stat st;
      // No "files" folder under "elsewhere" proves nothing was created through the link.
      EXPECT_NE(::stat(t.Path("elsewhere/files").c_str(), &st), 0) << "went through the link";
      continue;
    }
    ASSERT_TRUE(trash) << why;
    EXPECT_EQ(trash->path, root + "/" + c.expected);
    EXPECT_EQ(trash->topdir, c.topdir.empty() ? "" : root + "/" + c.topdir);
    for (const char* part : {"", "/files", "/info"}) {
      struct stat st;
      // lstat is used so that a link standing at the trash, files or info would not pass as a
      // folder. The 077 mask requires no group or other permission bits.
      ASSERT_EQ(::lstat((root + "/" + c.expected + part).c_str(), &st), 0) << part;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << part;
      EXPECT_EQ(st.st_mode & 077, 0u) << part << ": open to others";
    }
  }
}

TEST(VolumeTop, WalksUpWhileTheMountStaysTheSame) {
  test::TempTree t;
  t.MakeFolder("vol/a/b");
  const std::string root = *RealFileSystem().RealPath(t.root());
  test::FaultyFileSystem fs;
  // The volume at "vol/a/b" has id 8, unlike its parent's 7. The walk from "vol/a" therefore ends
  // at "vol", and "vol/a/b" is its own top.
  fs.mount_ids[root + "/vol"] = 7;
  fs.mount_ids[root + "/vol/a/b"] = 8;  // a volume mounted inside the other
  EXPECT_EQ(VolumeTop(fs, root + "/vol/a"), root + "/vol");
  EXPECT_EQ(VolumeTop(fs, root + "/vol/a/b"), root + "/vol/a/b");
  EXPECT_EQ(VolumeTop(fs, root + "/vol/a/"), root + "/vol");
  // A path that does not exist has no top.
  EXPECT_FALSE(VolumeTop(fs, root + "/missing"));
}

}  // namespace
}  // namespace bw
