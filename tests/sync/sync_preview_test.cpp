#include "sync/sync_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace bw {
namespace {

// The three counts these cases are about; bytes follow from the files' sizes.
std::tuple<size_t, size_t, size_t> Counted(const SyncPreview& p) {
  return {p.copies, p.deletions, p.refused};
}

constexpr PathStyle kPosix = PathStyle::Posix;

struct Entry {
  std::string path;
  FileStatus status;
};

// A checked project watching /d with the target /m.
ProjectState CheckedState(const std::vector<Entry>& files) {
  ProjectState s(PathKeyPolicy(CaseRuleOf(kPosix)));
  s.record.Path = "/d";
  s.record.TargetPath = "/m";
  s.WorkingFromCheck = true;
  for (const auto& e : files) {
    // Contents of their own, so no new file looks like a deleted one that moved.
    const std::string crc = std::to_string(s.WorkingFiles.Count() + 1);
    FileClass* f = s.WorkingFiles.Edit().Add(e.path, 3, crc, "2024-01-01 00:00:00", false);
    f->Tag = e.status;
    f->DoExist = e.status != FileStatus::Deleted;
    if (e.status != FileStatus::New) s.BaselineFiles.Edit().Add(e.path, 3, crc, "", false);
  }
  return s;
}

SyncRules Rules(bool copy_new, bool copy_modified, bool del, bool copy_all) {
  SyncRules r;
  r.SyncNew = copy_new;
  r.SyncModified = copy_modified;
  r.SyncDelete = del;
  r.SyncAllNew = copy_all;
  return r;
}

TEST(PreviewSync, CountsFollowTheRules) {
  const ProjectState s = CheckedState({
      {"/d/gone1", FileStatus::Deleted},
      {"/d/gone2", FileStatus::Deleted},
      {"/d/sub/changed", FileStatus::Changed},
      {"/d/new1", FileStatus::New},
      {"/d/sub/new2", FileStatus::New},
      {"/d/new3", FileStatus::New},
      {"/d/same1", FileStatus::Unchanged},
      {"/d/same2", FileStatus::Unchanged},
      {"/d/unclassified", FileStatus::None},
      // Listed under another folder: planned, but never carried out.
      {"/elsewhere/new", FileStatus::New},
      {"/elsewhere/gone", FileStatus::Deleted},
  });
  struct Case {
    SyncRules rules;
    SyncPreview expected;
  };
  const Case cases[] = {
      {Rules(false, false, false, false), {0, 0, 0}},
      {Rules(true, false, false, false), {3, 0, 1}},
      {Rules(false, true, false, false), {1, 0, 0}},
      {Rules(false, false, true, false), {0, 2, 1}},
      // Unchanged files are copied whether or not a copy exists.
      {Rules(false, false, false, true), {2, 0, 0}},
      {Rules(true, true, false, false), {4, 0, 1}},
      {Rules(true, true, true, true), {6, 2, 2}},
  };
  for (const Case& c : cases) {
    for (bool only_newer : {false, true}) {
      SyncRules rules = c.rules;
      // Neither of the last two rules changes what is planned.
      rules.SyncOnlyNewer = only_newer;
      rules.SyncWarning = !only_newer;
      EXPECT_EQ(Counted(PreviewSync(s, rules, {.style = kPosix})), Counted(c.expected))
          << rules.SyncNew << rules.SyncModified << rules.SyncDelete << rules.SyncAllNew;
    }
  }
}

TEST(PreviewSync, WithholdsDeletionsAfterAnIncompleteCheck) {
  const ProjectState s = CheckedState({{"/d/gone1", FileStatus::Deleted},
                                       {"/d/gone2", FileStatus::Deleted},
                                       {"/d/new", FileStatus::New}});
  const SyncRules all = Rules(true, true, true, true);
  EXPECT_EQ(Counted(PreviewSync(s, all, {.check_completed = true, .style = kPosix})),
            Counted((SyncPreview{1, 2, 0})));
  // A folder the check could not read looks deleted: its files are refused, copies stay.
  EXPECT_EQ(Counted(PreviewSync(s, all, {.check_completed = false, .style = kPosix})),
            Counted((SyncPreview{1, 0, 2})));
}

TEST(PreviewSync, UnattendedRunWithholdsDeletionsFromAnEmptyLookingFolder) {
  const ProjectState s =
      CheckedState({{"/d/gone1", FileStatus::Deleted}, {"/d/gone2", FileStatus::Deleted}});
  const SyncRules del = Rules(false, false, true, false);
  EXPECT_EQ(Counted(PreviewSync(s, del, {.unattended = false, .style = kPosix})),
            Counted((SyncPreview{0, 2, 0})));
  EXPECT_EQ(Counted(PreviewSync(s, del, {.unattended = true, .style = kPosix})),
            Counted((SyncPreview{0, 0, 2})));
}

TEST(PreviewSync, EmptyListPlansNothing) {
  EXPECT_EQ(
      Counted(PreviewSync(CheckedState({}), Rules(true, true, true, true), {.style = kPosix})),
      Counted((SyncPreview{})));
}

}  // namespace
}  // namespace bw
