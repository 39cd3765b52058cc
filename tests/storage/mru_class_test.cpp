/*
 * Exercises the recently-used project list. AddFile appends a path unless it is empty or already
 * held, SelectFile moves a path to the front, and DeleteFile and Clear remove entries. Matching
 * follows the CaseRule given to the constructor, and Files sets how many entries the list shows.
 */
#include "storage/mru_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// Returns the shown paths in order, and checks that every entry stores the path as both key and
// value.
std::vector<std::string> List(const MRUClass& mru) {
  std::vector<std::string> out;
  for (const auto& e : mru.getFileList()) {
    EXPECT_EQ(e->Key, e->Value);
    out.push_back(e->Value);
  }
  return out;
}

// Saving a project adds it and then selects it, as the save path does.
void Saved(MRUClass& mru, const std::string& path) {
  mru.AddFile(path);
  mru.SelectFile(path);
}

TEST(MRUClass, MostRecentFirstWithoutDuplicates) {
  MRUClass mru(CaseRule::Sensitive);
  mru.Files(5);
  Saved(mru, "/p/A.wfp");
  Saved(mru, "/p/B.wfp");
  Saved(mru, "/p/C.wfp");
  EXPECT_EQ(List(mru), (std::vector<std::string>{"/p/C.wfp", "/p/B.wfp", "/p/A.wfp"}));
  mru.SelectFile("/p/A.wfp");
  EXPECT_EQ(List(mru), (std::vector<std::string>{"/p/A.wfp", "/p/C.wfp", "/p/B.wfp"}));
}

TEST(MRUClass, AddFileRefusesEmptyAndPresentPaths) {
  MRUClass mru(CaseRule::Sensitive);
  mru.Files(5);
  EXPECT_TRUE(mru.AddFile("/p/a"));
  EXPECT_FALSE(mru.AddFile("/p/a"));
  EXPECT_FALSE(mru.AddFile(""));
  EXPECT_TRUE(mru.AddFile("/p/A"));  // another file on a case-sensitive host
  EXPECT_EQ(List(mru), (std::vector<std::string>{"/p/a", "/p/A"}));
}

TEST(MRUClass, WindowsRuleTakesTheNewSpelling) {
  MRUClass mru(CaseRule::Insensitive);
  mru.Files(5);
  Saved(mru, "C:\\P\\a.wfp");
  Saved(mru, "C:\\P\\b.wfp");
  // Under the case-insensitive rule a differently spelled path counts as present, so AddFile
  // refuses it. The SelectFile that follows still stores the new spelling at the front.
  EXPECT_FALSE(mru.AddFile("c:\\p\\A.WFP"));
  mru.SelectFile("c:\\p\\A.WFP");
  EXPECT_EQ(List(mru), (std::vector<std::string>{"c:\\p\\A.WFP", "C:\\P\\b.wfp"}));
  // Deletion also matches regardless of letter case.
  mru.DeleteFile("C:\\P\\B.WFP");
  EXPECT_EQ(List(mru), (std::vector<std::string>{"c:\\p\\A.WFP"}));
}

TEST(MRUClass, ShowsLimitPlusOneEntries) {
  MRUClass mru(CaseRule::Sensitive);
  mru.Files(5);
  for (int i = 1; i <= 7; ++i) mru.AddFile("/p/" + std::to_string(i));
  auto list = List(mru);
  // With a limit of 5 the list shows six entries. Because AddFile appends at the end, these are
  // the first six added.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list.front(), "/p/1");
  EXPECT_EQ(list.back(), "/p/6");
  mru.SelectFile("/p/7");  // entries beyond the limit stay in memory
  EXPECT_EQ(List(mru).front(), "/p/7");
}

TEST(MRUClass, ClearAndDelete) {
  MRUClass mru(CaseRule::Sensitive);
  mru.Files(5);
  mru.AddFile("/p/a");
  mru.AddFile("/p/b");
  // An empty or unknown path leaves the list unchanged.
  mru.DeleteFile("");
  mru.DeleteFile("/p/none");
  EXPECT_EQ(List(mru).size(), 2u);
  mru.DeleteFile("/p/a");
  EXPECT_EQ(List(mru), (std::vector<std::string>{"/p/b"}));
  mru.Clear();
  EXPECT_EQ(mru.getFileList().Count(), 0u);
}

}  // namespace
}  // namespace bw
