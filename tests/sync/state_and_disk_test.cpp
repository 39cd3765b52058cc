// The state an open project keeps in memory, after every step the window takes (scan, save,
// synchronise, a stopped scan, a watch step, an automatic check and synchronisation), holds what
// reopening the saved project gives; and a synchronisation after a scan that found nothing new
// copies nothing and sets no old copy aside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project/check_engine.h"
#include "project/partial_check.h"
#include "project/project_file.h"
#include "project/project_state.h"
#include "support/temp_tree.h"
#include "sync/sync_tasks.h"
#include "sync/target_disposal.h"

namespace bw {
namespace {

enum class Step {
  Scan,         // a check by hand, on a copy that replaces the state when it completed
  StoppedScan,  // a check stopped before it began: the state stays as it was
  Save,         // save with acceptance
  Sync,         // a synchronisation by hand
  WatchStep,    // the changed paths checked alone
  AutoCheck,    // an unattended check, then an unattended synchronisation
  Edit,         // a.txt gets other bytes and another time
  Touch,        // b.txt gets another time, same bytes
  Add,          // a new file
  Remove,       // c.txt goes
};

struct Sequence {
  const char* name;
  bool quick;  // the project trusts unchanged size and time
  std::vector<Step> steps;
};

void PrintTo(const Sequence& sequence, std::ostream* os) {
  *os << sequence.name;
}

struct Record {
  std::string name;
  int64_t size;
  std::string crc;
  std::string modified;
  bool has_quick;
  QuickStamp quick;
  bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const FileCollection& files) {
  std::vector<Record> out;
  for (const FileClass& f : files) {
    out.push_back({std::string(f.FileName.view()), f.FileSize, f.CRC.str(), f.FileModified.str(),
                   f.HasQuick, f.HasQuick ? f.Quick() : QuickStamp{}});
  }
  return out;
}

void PrintTo(const Record& r, std::ostream* os) {
  *os << r.name << " " << r.size << " " << r.crc << " " << r.modified << " quick " << r.has_quick;
}

class NoChoice : public ProjectFileHost {
 public:
  std::string ChooseProjectFile(bool) override { return {}; }
};

// A content window's steps on one project, with the engine calls the window makes.
class Window {
 public:
  Window(const test::TempTree& source, const std::string& target, const std::string& file,
         bool quick) {
    state_.record.Path = source.root();
    state_.record.IncludeSubfolders = true;
    state_.record.AllFiles = true;
    state_.record.QuickCheck = quick;
    state_.record.TargetPath = target;
    state_.record.ProjectFile = file;
    state_.record.Rules.SyncNew = true;
    state_.record.Rules.SyncModified = true;
    state_.record.Rules.SyncAllNew = true;
    state_.record.Rules.Deletion = DeletionMode::Versions;
    settings_.report.logging = false;
  }

  ProjectState& state() { return state_; }

  bool Scan(bool unattended = false) {
    ProjectState work = state_.CopyForTask(false);
    StopToken stop;
    CheckEnvironment env(RealFileSystem(), stop);
    env.background = unattended;
    const CheckResult result = CheckSync(work, settings_, env);
    if (result.completed) state_ = std::move(work);
    return result.completed;
  }

  void StoppedScan() {
    ProjectState work = state_.CopyForTask(false);
    StopToken stop;
    stop.Request();
    CheckEnvironment env(RealFileSystem(), stop);
    const CheckResult result = CheckSync(work, settings_, env);
    EXPECT_FALSE(result.completed);
    if (result.completed) state_ = std::move(work);
  }

  void Save() {
    NoChoice host;
    std::vector<AcceptedFile> accepted;
    ASSERT_TRUE(SaveFileList(state_.record, state_.WorkingFiles.Edit(), host, accepted,
                             {.fs = RealFileSystem()})
                    .done());
    state_.Accept(accepted);
  }

  SyncResult Sync(bool unattended = false) {
    const ProjectState work = state_.CopyForTask(true);
    SyncPlanOptions options;
    options.check_completed = work.CheckReadEverything();
    options.unattended = unattended;
    StopToken stop;
    SyncEnvironment env(RealFileSystem(), stop);
    SyncResult result = StartSync(work, work.record.Rules, options, env);
    std::vector<PendingSyncAction> pending = UpdatePendingSync(work, result);
    if (pending != state_.record.PendingSync) {
      state_.record.PendingSync = std::move(pending);
      state_.record.Modified = true;
    }
    return result;
  }

  void WatchStep(const std::vector<std::string>& changed) {
    StopToken stop;
    CheckEnvironment env(RealFileSystem(), stop);
    env.background = true;
    const PartialCheckResult result = CheckPaths(state_, changed, settings_, env);
    EXPECT_TRUE(result.completed);
  }

 private:
  ProjectState state_;
  CheckSettings settings_;
};

// The baseline a reopen of the project file gives.
std::vector<Record> Reopened(const std::string& file) {
  NoChoice host;
  LoadedProject loaded;
  EXPECT_TRUE(ReadProjectFile(file, host, RealFileSystem(), loaded).done());
  ProjectState reopened(loaded.files.policy());
  reopened.AddLoadedFiles(std::move(loaded.files));
  return Records(reopened.BaselineFiles);
}

// Sets a file's last-write time to `seconds` after a fixed day, so two versions never share a
// second whatever the clock does.
void SetTime(const std::string& path, int seconds) {
  const timespec times[2] = {{1'700'000'000 + seconds, 0}, {1'700'000'000 + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

size_t VersionsKept(const std::string& target) {
  const std::filesystem::path versions = std::filesystem::path(target) / kVersionsFolder;
  if (!std::filesystem::exists(versions)) return 0;
  size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(versions)) {
    if (entry.is_regular_file()) ++count;
  }
  return count;
}

class StateFollowsDisk : public ::testing::TestWithParam<Sequence> {};

TEST_P(StateFollowsDisk, AfterEveryStep) {
  test::TempTree source({{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"sub/c.txt", "charlie"}});
  test::TempTree target;
  test::TempTree home;
  for (const char* name : {"a.txt", "b.txt", "sub/c.txt"}) SetTime(source.Path(name), 0);
  const std::string file = home.Path("p.ssp");
  Window window(source, target.root(), file, GetParam().quick);
  // A project saved once, as a new one is.
  window.Save();

  int clock = 100;
  bool changed_since_sync = true;        // the target may lack what the source holds
  std::vector<std::string> since_check;  // paths changed since the last check
  for (size_t n = 0; n < GetParam().steps.size(); ++n) {
    const Step step = GetParam().steps[n];
    SCOPED_TRACE("step " + std::to_string(n));
    switch (step) {
      case Step::Scan:
        ASSERT_TRUE(window.Scan());
        since_check.clear();
        break;
      case Step::StoppedScan:
        window.StoppedScan();
        break;
      case Step::Save:
        window.Save();
        break;
      case Step::Sync:
      case Step::AutoCheck: {
        if (step == Step::AutoCheck) {
          ASSERT_TRUE(window.Scan(true));
          since_check.clear();
        }
        const size_t versions_before = VersionsKept(target.root());
        const SyncResult result = window.Sync(step == Step::AutoCheck);
        EXPECT_TRUE(result.completed);
        EXPECT_EQ(result.failed, 0);
        if (!changed_since_sync && since_check.empty()) {
          // Nothing changed since the last run: nothing to copy, nothing set aside.
          EXPECT_EQ(result.copied, 0);
          EXPECT_EQ(VersionsKept(target.root()), versions_before);
        }
        if (since_check.empty()) changed_since_sync = false;
        break;
      }
      case Step::WatchStep:
        window.WatchStep(since_check);
        since_check.clear();
        break;
      case Step::Edit:
        source.Write("a.txt", "alpha, edited " + std::to_string(clock));
        SetTime(source.Path("a.txt"), ++clock);
        since_check.push_back("a.txt");
        changed_since_sync = true;
        break;
      case Step::Touch:
        SetTime(source.Path("b.txt"), ++clock);
        since_check.push_back("b.txt");
        changed_since_sync = true;
        break;
      case Step::Add:
        source.Write("sub/d" + std::to_string(clock) + ".txt", "new " + std::to_string(clock));
        SetTime(source.Path("sub/d" + std::to_string(clock) + ".txt"), clock);
        since_check.push_back("sub/d" + std::to_string(clock) + ".txt");
        ++clock;
        changed_since_sync = true;
        break;
      case Step::Remove:
        std::filesystem::remove(source.Path("sub/c.txt"));
        since_check.push_back("sub/c.txt");
        changed_since_sync = true;
        break;
    }
    EXPECT_EQ(Records(window.state().BaselineFiles), Reopened(file));
    if (step == Step::Save) {
      // Right after a save the list holds the file's records too, times included.
      EXPECT_EQ(Records(window.state().WorkingFiles), Reopened(file));
    }
  }
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Sequences, StateFollowsDisk,
    ::testing::Values(
        Sequence{"EditSaveSyncThenNothing",
                 false,
                 {S::Scan, S::Save, S::Sync, S::Edit, S::Scan, S::Save, S::Sync, S::Scan, S::Sync,
                  S::Scan, S::Sync}},
        Sequence{"EditSaveSyncThenNothingQuick",
                 true,
                 {S::Scan, S::Save, S::Sync, S::Edit, S::Scan, S::Save, S::Sync, S::Scan, S::Sync,
                  S::Scan, S::Sync}},
        Sequence{
            "TouchedFileSaved",
            false,
            {S::Scan, S::Save, S::Sync, S::Touch, S::Scan, S::Save, S::Sync, S::Scan, S::Sync}},
        Sequence{
            "TouchedFileSavedQuick",
            true,
            {S::Scan, S::Save, S::Sync, S::Touch, S::Scan, S::Save, S::Sync, S::Scan, S::Sync}},
        Sequence{"SyncBeforeSave",
                 false,
                 {S::Scan, S::Sync, S::Save, S::Edit, S::Add, S::Scan, S::Sync, S::Save, S::Scan,
                  S::Sync}},
        Sequence{"StoppedScansChangeNothing",
                 false,
                 {S::Scan, S::Save, S::Edit, S::StoppedScan, S::Save, S::Scan, S::StoppedScan,
                  S::Save, S::Sync, S::Scan, S::Sync}},
        Sequence{"WatchStepsThenSave",
                 false,
                 {S::Scan, S::Save, S::Sync, S::Edit, S::WatchStep, S::Save, S::Sync, S::Touch,
                  S::Add, S::WatchStep, S::Save, S::Sync, S::Scan, S::Sync}},
        Sequence{"WatchStepsThenSaveQuick",
                 true,
                 {S::Scan, S::Save, S::Sync, S::Edit, S::WatchStep, S::Save, S::Sync, S::Remove,
                  S::WatchStep, S::Save, S::Scan, S::Sync}},
        Sequence{"AutomaticChecks",
                 false,
                 {S::AutoCheck, S::Save, S::AutoCheck, S::Edit, S::AutoCheck, S::Save, S::AutoCheck,
                  S::AutoCheck, S::Touch, S::Remove, S::AutoCheck, S::Save, S::AutoCheck}},
        Sequence{"AutomaticChecksQuick",
                 true,
                 {S::AutoCheck, S::Save, S::Edit, S::AutoCheck, S::Save, S::AutoCheck, S::Touch,
                  S::AutoCheck, S::Save, S::AutoCheck}}),
    [](const auto& info) { return std::string(info.param.name); });

// However the list came to disagree with the target, a copy over a target that already holds the
// source's bytes sets no old copy aside; one over other bytes of the same size does.
TEST(IdenticalTarget, IsNeverSetAside) {
  test::TempTree source({{"a.txt", "alpha"}});
  test::TempTree target({{"a.txt", "alpha"}});
  SetTime(source.Path("a.txt"), 10);
  SetTime(target.Path("a.txt"), 20);  // another time: the plan cannot call it up to date
  test::TempTree home;
  Window window(source, target.root(), home.Path("p.ssp"), false);
  ASSERT_TRUE(window.Scan());
  const SyncResult result = window.Sync();
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.copied, 0);
  EXPECT_EQ(result.up_to_date, 1);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(VersionsKept(target.root()), 0u);
  EXPECT_EQ(target.Read("a.txt"), "alpha");

  target.Write("a.txt", "ALPHA");
  SetTime(target.Path("a.txt"), 20);
  const SyncResult second = window.Sync();
  EXPECT_EQ(second.copied, 1);
  EXPECT_EQ(VersionsKept(target.root()), 1u);
  EXPECT_EQ(target.Read("a.txt"), "alpha");
}

}  // namespace
}  // namespace bw
