#include "sync/sync_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bw {
namespace {

constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;

TEST(SyncAction, Words) {
  EXPECT_EQ(SyncActionWord(SyncAction::CopyUnchanged), "copy-unchanged");
}

TEST(SyncClass, NameRemotePathAndTheUnusedAddFile) {
  SyncClass c("C:\\Data\\sub\\a.txt");
  EXPECT_EQ(c.getFileName(kWin), "a.txt");
  EXPECT_EQ(c.getRemotePath("C:\\Data", "D:\\Mirror", kWin), "D:\\Mirror\\sub\\");
  c = SyncClass("noseparator");
  EXPECT_EQ(c.getFileName(kWin), "noseparator");
  EXPECT_EQ(c.getRemotePath("C:\\Data", "D:\\Mirror", kWin), "");
  EXPECT_FALSE(c.AddFile("x.txt", "ignored"));
  EXPECT_EQ(c.FileName(), "x.txt");
}

TEST(SyncCollection, OrderedKeyedAccess) {
  SyncCollection plan(PathKeyPolicy(CaseRule::Insensitive), kWin);
  SyncClass* a = plan.Add("C:\\d\\a", SyncAction::Copy);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Action(), SyncAction::Copy);
  ASSERT_NE(plan.Add("C:\\d\\b", SyncAction::Delete), nullptr);
  EXPECT_EQ(plan.Add("c:\\D\\A", SyncAction::Delete), nullptr);  // same key, other case
  ASSERT_NE(plan.Add("", SyncAction::Copy), nullptr);            // no key: may repeat
  ASSERT_NE(plan.Add("", SyncAction::Copy), nullptr);
  EXPECT_EQ(plan.Count(), 4u);
  EXPECT_EQ(plan.Item(1), a);
  EXPECT_EQ(plan.Item(0), nullptr);
  EXPECT_EQ(plan.Item(5), nullptr);
  EXPECT_EQ(plan.Item("c:\\d\\A"), a);
  EXPECT_TRUE(plan.Remove("C:\\D\\A"));
  EXPECT_FALSE(plan.Remove("C:\\D\\A"));
  EXPECT_EQ(plan.Item(1)->FileName(), "C:\\d\\b");
  EXPECT_TRUE(plan.Remove(1));
  EXPECT_EQ(plan.Item("C:\\d\\b"), nullptr);
  EXPECT_EQ(plan.Count(), 2u);
  EXPECT_FALSE(plan.Remove(3));
  // The key can be added again once removed.
  EXPECT_NE(plan.Add("C:\\d\\a", SyncAction::Copy), nullptr);

  SyncCollection exact(PathKeyPolicy(CaseRule::Sensitive), kPosix);
  EXPECT_NE(exact.Add("/d/A", SyncAction::Copy), nullptr);
  EXPECT_NE(exact.Add("/d/a", SyncAction::Copy), nullptr);  // two files on this host
  EXPECT_EQ(exact.ParsePath("/m/x/"), "/m/x/");
  exact.AddRemotePath("/m");
  EXPECT_EQ(exact.RemotePath(), "/m");
}

// Actions added without a check of their key are still found by it, refuse a second action under
// it, and a removal (one by one or by a rule) frees the key again.
TEST(SyncCollection, KeysOfUncheckedActionsAndRemovals) {
  SyncCollection plan(PathKeyPolicy(CaseRule::Insensitive), kWin);
  SyncClass* a = plan.AddNew("C:\\d\\a", SyncAction::Copy);
  SyncClass* b = plan.AddNew("C:\\d\\b", SyncAction::Delete);
  EXPECT_EQ(plan.Item("c:\\D\\A"), a);
  EXPECT_EQ(plan.Add("C:\\D\\B", SyncAction::Copy), nullptr);
  SyncClass* c = plan.Add("C:\\d\\c", SyncAction::Copy);  // added after the keys were looked at
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(plan.Item("C:\\D\\C"), c);

  // A name given to a copy of an action does not change the action's key.
  SyncClass renamed = *b;
  renamed.AddFile("C:\\elsewhere", "");
  EXPECT_EQ(plan.Item("C:\\d\\b"), b);
  EXPECT_EQ(plan.Item("C:\\elsewhere"), nullptr);

  plan.RemoveIf([](const SyncClass& item) { return item.Action() == SyncAction::Delete; });
  EXPECT_EQ(plan.Count(), 2u);
  EXPECT_EQ(plan.Item(2), c);
  EXPECT_EQ(plan.Item("C:\\d\\b"), nullptr);
  EXPECT_EQ(plan.Item("C:\\d\\a"), a);
  EXPECT_NE(plan.Add("c:\\d\\B", SyncAction::Copy), nullptr);
  EXPECT_EQ(plan.Count(), 3u);

  // A moved plan keeps its actions where they were.
  SyncCollection moved = std::move(plan);
  EXPECT_EQ(moved.Item(1), a);
  EXPECT_EQ(moved.Item("C:\\D\\A")->FileName(), "C:\\d\\a");
}

// Actions share one copy of a text given to many of them, and a text given to one never shows in
// another.
TEST(SyncCollection, SharedTextsStayApart) {
  SyncCollection plan(PathKeyPolicy(CaseRule::Sensitive), kPosix);
  SyncClass* a = plan.Add("/d/a", SyncAction::Copy);
  SyncClass* b = plan.Add("/d/b", SyncAction::Copy);
  plan.SetTarget(*a, "/m/x/", "/m/x/a");
  plan.SetTarget(*b, "/m/x/", "/m/x/b");
  plan.SetSkipReason(*b, "");
  EXPECT_EQ(a->TargetFolder().data(), b->TargetFolder().data());
  EXPECT_EQ(a->TargetFile(), "/m/x/a");
  EXPECT_EQ(b->TargetFile(), "/m/x/b");
  EXPECT_TRUE(b->SkipReason().empty());
  // A text longer than a block of the plan's texts.
  const std::string long_name = "/d/" + std::string(300000, 'n');
  SyncClass* c = plan.Add(long_name, SyncAction::Copy);
  SyncClass* d = plan.Add("/d/after", SyncAction::Copy);
  EXPECT_EQ(c->FileName(), long_name);
  EXPECT_EQ(d->FileName(), "/d/after");
  EXPECT_EQ(a->FileName(), "/d/a");
  // A copy of an action reads as the action.
  SyncClass copy = *a;
  EXPECT_EQ(copy.FileName(), "/d/a");
  EXPECT_EQ(copy.TargetFolder(), "/m/x/");
  EXPECT_EQ(copy.TargetFile(), "/m/x/a");
}

// An action's target path is made from its folder's place when read: actions of one folder
// share it, an odd target keeps a place of its own, pairs of separators come out as in a whole
// target path, and a reason or a move set later leaves the other in place.
TEST(SyncCollection, PlacesAndExtras) {
  SyncCollection plan(PathKeyPolicy(CaseRule::Sensitive), kPosix);
  SyncClass* a = plan.Add("/d/x/a", SyncAction::Copy);
  SyncClass* b = plan.Add("/d/x/b", SyncAction::Copy);
  SyncClass* odd = plan.Add("/d/x/c", SyncAction::Copy);
  SyncClass* loose = plan.Add("c", SyncAction::Copy);
  plan.PlaceIn(*a, "/m/x/");
  plan.PlaceIn(*b, "/m/x/");
  plan.SetTarget(*odd, "/m/x/", "/m/y/other");
  plan.PlaceIn(*loose, "");
  EXPECT_EQ(a->TargetFile(), "/m/x/a");
  EXPECT_EQ(b->TargetFile(), "/m/x/b");
  EXPECT_EQ(a->TargetFolder().data(), b->TargetFolder().data());
  EXPECT_EQ(odd->TargetFolder(), "/m/x/");
  EXPECT_EQ(odd->TargetFile(), "/m/y/other");
  EXPECT_EQ(loose->TargetFolder(), "");
  EXPECT_EQ(loose->TargetFile(), "/c");
  struct Case {
    std::string folder;
    std::string file;  // CollapseSeparators(folder + "/" + name)
  };
  const std::vector<Case> cases = {
      {"//share/x/", "/share/x/n"}, {"/m//", "/m//n"}, {"/m///", "/m//n"}, {"/m", "/m/n"}};
  for (const Case& c : cases) {
    SyncClass* item = plan.AddNew("/d/n", SyncAction::Copy);
    plan.PlaceIn(*item, c.folder);
    EXPECT_EQ(item->TargetFile(), c.file) << c.folder;
    EXPECT_EQ(item->TargetFolder(), c.folder);
  }

  plan.SetSkipReason(*a, "because");
  plan.SetSkipReason(*b, "because");
  EXPECT_EQ(a->SkipReason().data(), b->SkipReason().data());
  EXPECT_EQ(a->MovedFrom(), "");
  plan.SetSkipReason(*b, "");
  EXPECT_EQ(b->SkipReason(), "");
  EXPECT_EQ(a->SkipReason(), "because");

  a->SetAction(SyncAction::Move);
  plan.SetMove(*a, "/d/old/a", "/m/old/a");
  EXPECT_EQ(a->SkipReason(), "because");
  plan.SetSkipReason(*a, "left");
  EXPECT_EQ(a->SkipReason(), "left");
  EXPECT_EQ(a->MovedFrom(), "/d/old/a");
  EXPECT_EQ(a->MovedFromTarget(), "/m/old/a");
  EXPECT_EQ(b->SkipReason(), "");
  a->SetUpToDate(true);
  EXPECT_EQ(a->Action(), SyncAction::Move);
  EXPECT_TRUE(a->UpToDate());
  EXPECT_FALSE(b->UpToDate());
  EXPECT_EQ(a->TargetFile(), "/m/x/a");

  // The deletion half of a move, as a move falls back to a copy and a delete.
  plan.SetSource(*a, 5, CrcStamp("AB"), ModifiedStamp("2024-01-01 00:00:00"));
  const SyncClass gone = a->MovedAway();
  EXPECT_EQ(gone.Action(), SyncAction::Delete);
  EXPECT_EQ(gone.FileName(), "/d/old/a");
  EXPECT_EQ(gone.TargetFile(), "/m/old/a");
  EXPECT_EQ(gone.FileSize(), 5);
  EXPECT_EQ(gone.CRC(), "AB");
  EXPECT_TRUE(gone.FileModified().empty());
  EXPECT_EQ(gone.SkipReason(), "");
  EXPECT_FALSE(gone.UpToDate());
}

// A project state whose working list holds the given files with the given statuses.
struct Entry {
  std::string path;
  FileStatus status;
  bool exists = true;
};

ProjectState StateWith(const std::string& source, const std::string& target,
                       const std::vector<Entry>& files, PathStyle style) {
  ProjectState s(PathKeyPolicy(CaseRuleOf(style)));
  s.record.Path = source;
  s.record.TargetPath = target;
  s.WorkingFromCheck = true;
  for (const auto& e : files) {
    // Contents of their own, so no new file looks like a deleted one that moved.
    const std::string crc = std::to_string(s.WorkingFiles.Count() + 1);
    FileClass* f = s.WorkingFiles.Edit().Add(e.path, 3, crc, "2024-01-01 00:00:00", false);
    f->Tag = e.status;
    f->DoExist = e.status != FileStatus::Deleted && e.exists;
    if (e.status != FileStatus::New) s.BaselineFiles.Edit().Add(e.path, 3, crc, "", false);
  }
  return s;
}

TEST(BuildSyncPlan, EachStatusAndRule) {
  const std::vector<Entry> files = {{"/d/del", FileStatus::Deleted},
                                    {"/d/chg", FileStatus::Changed},
                                    {"/d/new", FileStatus::New},
                                    {"/d/same", FileStatus::Unchanged},
                                    {"/d/none", FileStatus::None}};
  struct Case {
    SyncRules rules;
    std::vector<std::pair<SyncAction, std::string>> expected;
  };
  auto rules = [](bool n, bool m, bool d, bool all) {
    SyncRules r;
    r.SyncNew = n;
    r.SyncModified = m;
    r.SyncDelete = d;
    r.SyncAllNew = all;
    // The last two never change the plan.
    r.SyncOnlyNewer = true;
    r.SyncWarning = true;
    return r;
  };
  const Case cases[] = {
      {rules(false, false, false, false), {}},
      {rules(true, false, false, false), {{SyncAction::Copy, "/d/new"}}},
      {rules(false, true, false, false), {{SyncAction::Copy, "/d/chg"}}},
      {rules(false, false, true, false), {{SyncAction::Delete, "/d/del"}}},
      {rules(false, false, false, true), {{SyncAction::CopyUnchanged, "/d/same"}}},
      // The plan keeps the list's order; kinds are not grouped.
      {rules(true, true, true, true),
       {{SyncAction::Delete, "/d/del"},
        {SyncAction::Copy, "/d/chg"},
        {SyncAction::Copy, "/d/new"},
        {SyncAction::CopyUnchanged, "/d/same"}}},
  };
  const ProjectState s = StateWith("/d", "/m", files, kPosix);
  for (const auto& c : cases) {
    auto plan = BuildSyncPlan(s, c.rules, {.style = kPosix});
    ASSERT_TRUE(plan);
    std::vector<std::pair<SyncAction, std::string>> got;
    for (const auto& item : *plan) {
      got.emplace_back(item->Action(), item->FileName());
      EXPECT_EQ(item->TargetFile(), "/m/" + item->FileName().substr(3));
      EXPECT_EQ(item->TargetFolder(), "/m/");
      EXPECT_EQ(item->SkipReason(), "");
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(plan->SourceRoot, "/d");
    EXPECT_EQ(plan->TargetRoot, "/m");
  }
}

TEST(BuildSyncPlan, CarriesWhatTheCheckSawOfTheSource) {
  ProjectState s = StateWith("/d", "/m", {{"/d/a", FileStatus::New}}, kPosix);
  s.WorkingFiles.Edit().Item("/d/a")->FileSize = 77;
  SyncRules r;
  r.SyncNew = true;
  auto plan = BuildSyncPlan(s, r, {.style = kPosix});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->Item(1)->FileSize(), 77);
  EXPECT_EQ(plan->Item(1)->CRC(), "1");
  EXPECT_EQ(plan->Item(1)->FileModified(), "2024-01-01 00:00:00");
}

// The target paths of the original platform's examples, in its path style.
// One file of `status` under the two roots: where the plan sends it, and why it refuses.
struct TargetCase {
  const char* source_root;
  const char* target_root;
  const char* file;
  const char* target_file;
  const char* reason;
};

void ExpectTargets(const std::vector<TargetCase>& cases, FileStatus status, const SyncRules& rules,
                   PathStyle style) {
  for (const auto& c : cases) {
    const ProjectState s = StateWith(c.source_root, c.target_root, {{c.file, status}}, style);
    auto plan = BuildSyncPlan(s, rules, {.style = style});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->Count(), 1u);
    EXPECT_EQ(plan->Item(1)->TargetFile(), c.target_file) << c.source_root << " " << c.file;
    EXPECT_EQ(plan->Item(1)->SkipReason(), c.reason) << c.source_root << " " << c.file;
  }
}

TEST(BuildSyncPlan, WindowsTargetPaths) {
  const std::vector<TargetCase> cases = {
      {"C:\\Data", "D:\\Mirror", "C:\\Data\\sub\\a.txt", "D:\\Mirror\\sub\\a.txt", ""},
      // Roots in different forms are brought to one first: no "D:\Mirrorsub\".
      {"C:\\Data\\", "D:\\Mirror", "C:\\Data\\sub\\a.txt", "D:\\Mirror\\sub\\a.txt", ""},
      {"C:\\Data", "D:\\Mirror\\", "C:\\Data\\sub\\a.txt", "D:\\Mirror\\sub\\a.txt", ""},
      {"c:\\data", "D:\\Mirror", "C:\\DATA\\x.txt", "D:\\Mirror\\x.txt", ""},
      {"C:\\Data", "D:\\Mirror", "C:\\Data\\a.txt", "D:\\Mirror\\a.txt", ""},
      {"C:\\", "D:\\Mirror", "C:\\a.txt", "D:\\Mirror\\a.txt", ""},
      {"\\\\srv\\share\\", "D:\\Mirror", "\\\\srv\\share\\s\\a.txt", "D:\\Mirror\\s\\a.txt", ""},
      // The root swap collapses every doubled separator, so a share target loses its leading
      // pair; the result no longer names the share and is refused, never written elsewhere.
      {"C:\\Data", "\\\\srv\\share", "C:\\Data\\a.txt", "\\srv\\share\\a.txt",
       kOutsideTargetFolder},
      // A name that only begins like the root is not inside it.
      {"C:\\Data", "D:\\Mirror", "C:\\Database\\a.txt", "D:\\Mirrorbase\\a.txt",
       kOutsideSourceFolder},
      {"C:\\Data", "D:\\Mirror", "C:\\Data\\..\\Windows\\a.dll", "D:\\Mirror\\..\\Windows\\a.dll",
       kOutsideSourceFolder},
  };
  ExpectTargets(cases, FileStatus::New, {.SyncNew = true}, kWin);
}

TEST(BuildSyncPlan, PosixRootsStayLiteralAndInside) {
  const std::vector<TargetCase> cases = {
      {"/data/", "/mirror", "/data/sub/a.txt", "/mirror/sub/a.txt", ""},
      // Only the leading root moves, so a folder of the same name deeper down stays.
      {"/data", "/mirror", "/data/x/data/y", "/mirror/x/data/y", ""},
      {"/data", "/mirror", "/Data/a.txt", "/Data/a.txt", kOutsideSourceFolder},
      {"/data", "/mirror", "/database/a.txt", "/mirrorbase/a.txt", kOutsideSourceFolder},
      {"/data", "/mirror", "/data/../etc/passwd", "/mirror/../etc/passwd", kOutsideSourceFolder},
      {"/data", "/mirror", "/elsewhere/a.txt", "/elsewhere/a.txt", kOutsideSourceFolder},
  };
  ExpectTargets(cases, FileStatus::Deleted, {.SyncDelete = true}, kPosix);
}

TEST(BuildSyncPlan, WithholdsDeletionsAfterAnIncompleteCheck) {
  SyncRules r;
  r.SyncDelete = true;
  r.SyncNew = true;
  const ProjectState s =
      StateWith("/d", "/m", {{"/d/gone", FileStatus::Deleted}, {"/d/n", FileStatus::New}}, kPosix);
  auto plan = BuildSyncPlan(s, r, {.check_completed = false, .style = kPosix});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->Item(1)->SkipReason(), std::string("not deleted: ") + kIncompleteCheckCause);
  EXPECT_EQ(plan->Item(2)->SkipReason(), "");  // copies go ahead
  EXPECT_EQ(plan->DeletionsWithheld, kIncompleteCheckCause);
}

TEST(BuildSyncPlan, UnattendedRunNeverDeletesWhenTheFolderLooksEmpty) {
  SyncRules r;
  r.SyncDelete = true;
  const ProjectState empty =
      StateWith("/d", "/m", {{"/d/a", FileStatus::Deleted}, {"/d/b", FileStatus::Deleted}}, kPosix);
  auto unattended = BuildSyncPlan(empty, r, {.unattended = true, .style = kPosix});
  ASSERT_TRUE(unattended);
  for (const auto& item : *unattended) {
    EXPECT_EQ(item->SkipReason(), std::string("not deleted: ") + kEmptySourceCause);
  }
  EXPECT_EQ(unattended->DeletionsWithheld, kEmptySourceCause);

  // Someone watching may mean it.
  auto attended = BuildSyncPlan(empty, r, {.unattended = false, .style = kPosix});
  ASSERT_TRUE(attended);
  EXPECT_EQ(attended->Item(1)->SkipReason(), "");
  EXPECT_EQ(attended->DeletionsWithheld, "");

  // One file still found: the folder is there, deletions go ahead.
  const ProjectState one_left = StateWith(
      "/d", "/m", {{"/d/a", FileStatus::Deleted}, {"/d/b", FileStatus::Unchanged}}, kPosix);
  auto plan = BuildSyncPlan(one_left, r, {.unattended = true, .style = kPosix});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->Item(1)->SkipReason(), "");
}

class StopAtValue : public ProgressSink {
 public:
  StopAtValue(StopToken& stop, int64_t at) : stop_(stop), at_(at) {}
  void SetValue(int64_t value) override {
    if (value == at_) stop_.Request();
  }

 private:
  StopToken& stop_;
  int64_t at_;
};

TEST(BuildSyncPlan, StopBetweenFilesGivesNoPlan) {
  SyncRules r;
  r.SyncNew = true;
  const ProjectState s =
      StateWith("/d", "/m", {{"/d/a", FileStatus::New}, {"/d/b", FileStatus::New}}, kPosix);
  for (int64_t at : {1, 2}) {
    StopToken stop;
    StopAtValue progress(stop, at);
    EXPECT_FALSE(BuildSyncPlan(s, r, {.style = kPosix}, &progress, &stop)) << at;
  }
  StopToken stop;
  StopAtValue never(stop, 99);
  EXPECT_TRUE(BuildSyncPlan(s, r, {.style = kPosix}, &never, &stop));
}

TEST(BuildSyncPlan, EmptyListGivesEmptyPlan) {
  SyncRules r;
  r.SyncNew = r.SyncModified = r.SyncDelete = r.SyncAllNew = true;
  auto plan = BuildSyncPlan(StateWith("/d", "/m", {}, kPosix), r, {.style = kPosix});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->Count(), 0u);
}

// A failed action kept for a retry is planned once: not beside the same file's action from the
// rules, and once for two kept actions of one file (in any letter case the list would not tell
// apart).
TEST(BuildSyncPlan, EachRetryIsPlannedOnce) {
  struct Case {
    const char* name;
    std::vector<PendingSyncAction> pending;
    std::vector<std::pair<SyncAction, std::string>> expected;
  };
  const Case cases[] = {
      {"a deleted file the rules already delete",
       {{true, "C:\\d\\del", 3, "1"}},
       {{SyncAction::Delete, "C:\\d\\del"}, {SyncAction::Copy, "C:\\d\\new"}}},
      {"the same file in another letter case",
       {{true, "c:\\D\\DEL", 3, "1"}},
       {{SyncAction::Delete, "C:\\d\\del"}, {SyncAction::Copy, "C:\\d\\new"}}},
      {"a file gone from the list, kept twice",
       {{true, "C:\\d\\gone", 5, "9"}, {true, "C:\\D\\GONE", 5, "9"}},
       {{SyncAction::Delete, "C:\\d\\del"},
        {SyncAction::Copy, "C:\\d\\new"},
        {SyncAction::Delete, "C:\\d\\gone"}}},
      {"a copy and a deletion of one unchanged file",
       {{false, "C:\\d\\same", 3, "3"}, {true, "C:\\d\\same", 3, "3"}},
       {{SyncAction::Delete, "C:\\d\\del"},
        {SyncAction::Copy, "C:\\d\\new"},
        {SyncAction::Copy, "C:\\d\\same"}}},
  };
  for (const Case& c : cases) {
    ProjectState s = StateWith("C:\\d", "D:\\m",
                               {{"C:\\d\\del", FileStatus::Deleted},
                                {"C:\\d\\new", FileStatus::New},
                                {"C:\\d\\same", FileStatus::Unchanged}},
                               kWin);
    s.record.PendingSync = c.pending;
    SyncRules rules;
    rules.SyncNew = true;
    rules.SyncDelete = true;
    auto plan = BuildSyncPlan(s, rules, {.style = kWin});
    ASSERT_TRUE(plan) << c.name;
    std::vector<std::pair<SyncAction, std::string>> got;
    for (const auto& item : *plan) got.emplace_back(item->Action(), item->FileName());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// A plan reads its sources from the working list it was made from: the state may change its list
// or go meanwhile (a window goes on while a plan is shown or run), and the plan reads the same.
TEST(BuildSyncPlan, KeepsTheListItWasMadeFrom) {
  std::optional<SyncCollection> plan;
  {
    ProjectState s = StateWith("/d", "/m",
                               {{"/d/del", FileStatus::Deleted},
                                {"/d/sub/new", FileStatus::New},
                                {"/d/same", FileStatus::Unchanged}},
                               kPosix);
    // A name the list owns rather than keeps in its blocks.
    s.WorkingFiles.Edit().Item("/d/same")->FileName = std::string("/d/same");
    SyncRules rules;
    rules.SyncNew = rules.SyncDelete = rules.SyncAllNew = true;
    plan = BuildSyncPlan(s, rules, {.style = kPosix});
    ASSERT_TRUE(plan);
    EXPECT_TRUE(s.WorkingFiles.Shared()) << "the plan takes a snapshot, not a copy";
    s.WorkingFiles.Edit().Item("/d/same")->FileSize = 99;
    s.WorkingFiles.Edit().Remove("/d/sub/new");
  }
  struct Row {
    SyncAction action;
    std::string name;
    std::string target;
    int64_t size;
  };
  const std::vector<Row> expected = {{SyncAction::Delete, "/d/del", "/m/del", 3},
                                     {SyncAction::Copy, "/d/sub/new", "/m/sub/new", 3},
                                     {SyncAction::CopyUnchanged, "/d/same", "/m/same", 3}};
  ASSERT_EQ(plan->Count(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const SyncClass& item = *plan->Item(i + 1);
    EXPECT_EQ(item.Action(), expected[i].action) << expected[i].name;
    EXPECT_EQ(item.FileName(), expected[i].name);
    EXPECT_EQ(item.TargetFile(), expected[i].target);
    EXPECT_EQ(item.FileSize(), expected[i].size) << expected[i].name;
    EXPECT_EQ(plan->Item(expected[i].name), &item);
  }
}

}  // namespace
}  // namespace bw
