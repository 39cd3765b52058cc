/*
 * Tests how the settings folder is chosen, how the program's own folder is found, and how missing
 * folder levels are made. SettingsFolderFor is given plain facts: the program folder, whether it
 * is writable, XDG_CONFIG_HOME and home. ProgramFolder is compared with the resolved
 * /proc/self/exe. CreateFolderLevels runs against a real temporary tree and against a
 * fault-injecting file system.
 */
#include "platform/settings_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

TEST(SettingsLocation, ProgramFolderWhenWritableElseTheUsersConfigFolder) {
  // The fallback order is: the writable program folder, then XDG_CONFIG_HOME plus "brindlewick",
  // then home plus ".config/brindlewick", then the program folder, then ".". A trailing slash on
  // any input is dropped.
  struct Case {
    SettingsLocationFacts facts;
    std::string folder;
  } cases[] = {
      {{"/opt/bw", true, "/home/u/.cfg", "/home/u"}, "/opt/bw"},
      {{"/opt/bw/", true, "", ""}, "/opt/bw"},
      {{"/usr/bin", false, "/home/u/.cfg", "/home/u"}, "/home/u/.cfg/brindlewick"},
      {{"/usr/bin", false, "/home/u/.cfg/", "/home/u"}, "/home/u/.cfg/brindlewick"},
      {{"/usr/bin", false, "", "/home/u"}, "/home/u/.config/brindlewick"},
      // A relative XDG_CONFIG_HOME is invalid and ignored.
      {{"/usr/bin", false, "cfg", "/home/u/"}, "/home/u/.config/brindlewick"},
      {{"/usr/bin", false, "", "/"}, "/.config/brindlewick"},
      {{"", false, "", "/home/u"}, "/home/u/.config/brindlewick"},
      // Nowhere better to go.
      {{"/usr/bin", false, "", ""}, "/usr/bin"},
      {{"", false, "", ""}, "."},
  };
  for (const auto& c : cases) {
    // The rows have no names, so the message prints all four facts to show which row failed.
    EXPECT_EQ(SettingsFolderFor(c.facts), c.folder)
        << c.facts.program_folder << " " << c.facts.program_folder_writable << " "
        << c.facts.xdg_config_home << " " << c.facts.home;
  }
}

TEST(SettingsLocation, ProgramFolderIsTheFolderOfThisExecutable) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // canonical resolves the /proc/self/exe link to the running binary, and parent_path gives its
  // folder.
  EXPECT_EQ(folder, std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

TEST(SettingsLocation, CreateFolderLevelsMakesEachMissingLevel) {
  test::TempTree t(std::map<std::string, std::string>{{"file", "x"}});
  t.MakeFolder("have");
  EXPECT_TRUE(CreateFolderLevels(RealFileSystem(), t.Path("have/a/b/c")));
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("have/a/b/c")));
  // Calling it again on a chain that exists, with a trailing slash, still succeeds.
  EXPECT_TRUE(CreateFolderLevels(RealFileSystem(), t.Path("have/a/b/c/")));

  // A link to a folder stands in for a level, as ~/.config often does.
  std::filesystem::create_directory_symlink(t.Path("have"), t.Path("link"));
  EXPECT_TRUE(CreateFolderLevels(RealFileSystem(), t.Path("link/new")));
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("have/new")));

  // A level that is a file fails the call, and a relative path fails as well.
  EXPECT_FALSE(CreateFolderLevels(RealFileSystem(), t.Path("file/sub")));
  EXPECT_FALSE(CreateFolderLevels(RealFileSystem(), "relative/folder"));

  test::FaultyFileSystem faulty;
  // A write refused at the first missing level fails the whole call and leaves that level
  // uncreated.
  faulty.failing_writes.insert(t.Path("have/x"));
  EXPECT_FALSE(CreateFolderLevels(faulty, t.Path("have/x/y")));
  EXPECT_FALSE(std::filesystem::exists(t.Path("have/x")));
}

}  // namespace
}  // namespace bw
