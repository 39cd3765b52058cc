// The quick re-check: a file whose size, last-write time and identity are those its accepted
// fingerprint was taken from keeps that fingerprint without being opened; anything else is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "project/check_engine.h"
#include "project/project_file.h"
#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void SetMtime(const std::string& path, int64_t ns) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / kSecond, ns % kSecond}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

int64_t MtimeNs(const std::string& path) {
  const struct stat st = StatOf(path);
  return static_cast<int64_t>(st.st_mtim.tv_sec) * kSecond + st.st_mtim.tv_nsec;
}

// The FILES line of the file named `name` in a project file's text.
std::string LineOf(const std::string& text, const std::string& name) {
  const size_t at = text.find("/" + name + "|");
  if (at == std::string::npos) return {};
  return text.substr(at, text.find("\r\n", at) - at);
}

class NoHost : public ProjectFileHost {
 public:
  std::string ChooseProjectFile(bool) override { return {}; }
};

// Every file the check opens for reading, through the folder handle or by path.
class OpenRecorder {
 public:
  OpenRecorder() {
    fs.before_operation = [this](std::string_view op, const std::string& path) {
      if (op != "read") return;
      std::lock_guard<std::mutex> lock(mutex_);
      opened.insert(path);
    };
    fs.on_open = [this](const std::string& path) {
      std::lock_guard<std::mutex> lock(mutex_);
      opened.insert(path);
    };
  }
  test::FaultyFileSystem fs;
  std::set<std::string> opened;

 private:
  std::mutex mutex_;
};

CheckSettings Quiet() {
  CheckSettings settings;
  settings.report.logging = false;
  settings.check_double = false;
  return settings;
}

CheckResult Check(ProjectState& s, FileSystem& fs, bool quick_run = false) {
  StopToken stop;
  CheckEnvironment env(fs, stop);
  CheckSettings settings = Quiet();
  settings.quick = quick_run;
  return CheckSync(s, settings, env);
}

// A project with quick re-checks over `data/` of `t`, stored in `p.wfp`.
ProjectState QuickProject(const test::TempTree& t, bool quick = true) {
  ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
  s.record.Path = t.Path("data");
  s.record.AllFiles = true;
  s.record.IncludeSubfolders = true;
  s.record.ProjectFile = t.Path("p.wfp");
  s.record.QuickCheck = quick;
  return s;
}

// Saves the check's result with acceptance, as the window and `check --accept` do.
void Accept(ProjectState& s) {
  NoHost host;
  std::vector<AcceptedFile> accepted;
  ASSERT_TRUE(
      SaveFileList(s.record, s.WorkingFiles.Edit(), host, accepted, {.fs = RealFileSystem()})
          .done());
  s.Accept(accepted);
}

// The project file read back into a fresh state, as the command line opens it.
ProjectState Reopen(const std::string& project) {
  NoHost host;
  LoadedProject loaded;
  loaded.files = FileCollection(PathKeyPolicy(CaseRule::Sensitive));
  EXPECT_TRUE(ReadProjectFile(project, host, RealFileSystem(), loaded).done());
  ProjectState s{PathKeyPolicy(CaseRule::Sensitive)};
  s.record = loaded.record;
  s.SetBaseline(std::move(loaded.files));
  return s;
}

std::string StatusOf(const ProjectState& s, const std::string& path) {
  const FileClass* f = s.WorkingFiles.Item(path);
  return f ? std::string(StatusCode(f->Tag)) : "absent";
}

TEST(QuickCheck, TrustsOnlyWhatMatchesSizeTimeAndIdentity) {
  const int64_t old_ns = NowNs() - 100 * kSecond + 123'456'789;
  struct Case {
    const char* name;
    std::function<void(const test::TempTree&, const std::string&)> change;
    bool read;
    const char* status;
  } cases[] = {
      {"untouched", [](const test::TempTree&, const std::string&) {}, false, "99"},
      {"time moved by one nanosecond, same bytes",
       [&](const test::TempTree&, const std::string& p) { SetMtime(p, old_ns + 1); }, true, "99"},
      {"grown, time put back",
       [&](const test::TempTree& t, const std::string& p) {
         t.Write("data/f.bin", "contents!");
         SetMtime(p, old_ns);
       },
       true, "1"},
      {"replaced by another file of the same size and time",
       [&](const test::TempTree& t, const std::string& p) {
         t.Write("data/other", "CONTENTS");
         SetMtime(t.Path("data/other"), old_ns);
         ASSERT_EQ(std::rename(t.Path("data/other").c_str(), p.c_str()), 0);
       },
       true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree t({{"data/f.bin", "contents"}, {"data/sub/keep.txt", "kept"}});
    const std::string f = t.Path("data/f.bin");
    const std::string keep = t.Path("data/sub/keep.txt");
    SetMtime(f, old_ns);
    SetMtime(keep, old_ns);
    ProjectState first = QuickProject(t);
    ASSERT_TRUE(Check(first, RealFileSystem()).completed);
    Accept(first);
    const ino_t inode = StatOf(f).st_ino;

    c.change(t, f);
    if (std::string(c.name).starts_with("replaced")) {
      ASSERT_NE(StatOf(f).st_ino, inode);
    }
    ProjectState s = Reopen(t.Path("p.wfp"));
    OpenRecorder rec;
    CheckResult r = Check(s, rec.fs);
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(rec.opened.count(f) == 1, c.read);
    EXPECT_EQ(rec.opened.count(keep), 0u);
    EXPECT_EQ(r.trusted, c.read ? 1 : 2);
    EXPECT_EQ(StatusOf(s, f), c.status);
    EXPECT_EQ(StatusOf(s, keep), "99");
  }
}

TEST(QuickCheck, NothingChangedOpensNoFileAndKeepsTheFingerprints) {
  test::TempTree t({{"data/a.txt", "aaa"}, {"data/sub/b.txt", "bb"}, {"data/empty", ""}});
  const int64_t old_ns = NowNs() - 50 * kSecond;
  for (const char* p : {"data/a.txt", "data/sub/b.txt", "data/empty"}) SetMtime(t.Path(p), old_ns);
  ProjectState first = QuickProject(t);
  ASSERT_TRUE(Check(first, RealFileSystem()).completed);
  Accept(first);

  ProjectState s = Reopen(t.Path("p.wfp"));
  OpenRecorder rec;
  CheckResult r = Check(s, rec.fs);
  ASSERT_TRUE(r.completed);
  EXPECT_TRUE(rec.opened.empty()) << *rec.opened.begin();
  EXPECT_EQ(r.trusted, 3);
  EXPECT_EQ(r.bytes_read, 0);
  EXPECT_EQ(s.getStatString(), "3|0|0|0|0");
  EXPECT_EQ(s.WorkingFiles.Item(t.Path("data/a.txt"))->CRC, "F007732D");

  // Accepting a quick result keeps the data, so the check after it trusts the files again.
  Accept(s);
  ProjectState again = Reopen(t.Path("p.wfp"));
  OpenRecorder rec2;
  EXPECT_EQ(Check(again, rec2.fs).trusted, 3);
  EXPECT_TRUE(rec2.opened.empty());
}

TEST(QuickCheck, AFileWrittenWithinASecondOfTheCheckIsReadNextTime) {
  // Its time lies in the second the check started (and the baseline was saved): a write after
  // the read could have left the same time, so its fingerprint is never trusted.
  test::TempTree t({{"data/recent.txt", "recent"}, {"data/old.txt", "old"}});
  SetMtime(t.Path("data/old.txt"), NowNs() - 10 * kSecond);
  SetMtime(t.Path("data/recent.txt"), NowNs());
  ProjectState first = QuickProject(t);
  ASSERT_TRUE(Check(first, RealFileSystem()).completed);
  Accept(first);
  const std::string text = t.Read("p.wfp");
  EXPECT_NE(LineOf(text, "old.txt").find("|q="), std::string::npos);
  EXPECT_EQ(LineOf(text, "recent.txt").find("|q="), std::string::npos);

  ProjectState s = Reopen(t.Path("p.wfp"));
  OpenRecorder rec;
  CheckResult r = Check(s, rec.fs);
  EXPECT_EQ(r.trusted, 1);
  EXPECT_EQ(rec.opened, std::set<std::string>{t.Path("data/recent.txt")});
}

TEST(QuickCheck, AFileChangedBetweenCheckAndSaveIsStoredWithoutQuickData) {
  test::TempTree t({{"data/a.txt", "aaa"}});
  const std::string a = t.Path("data/a.txt");
  const int64_t old_ns = NowNs() - 100 * kSecond;
  SetMtime(a, old_ns);
  ProjectState first = QuickProject(t);
  ASSERT_TRUE(Check(first, RealFileSystem()).completed);
  // Same size and an old time again, but not the time the fingerprint was taken from.
  t.Write("data/a.txt", "AAA");
  SetMtime(a, old_ns - kSecond);
  Accept(first);
  EXPECT_EQ(t.Read("p.wfp").find("|q="), std::string::npos);

  ProjectState s = Reopen(t.Path("p.wfp"));
  OpenRecorder rec;
  CheckResult r = Check(s, rec.fs);
  EXPECT_EQ(r.trusted, 0);
  EXPECT_EQ(rec.opened.count(a), 1u);
  EXPECT_EQ(StatusOf(s, a), "1");
}

TEST(QuickCheck, ADefaultCheckReadsEveryFileAndStoresNoQuickData) {
  test::TempTree t({{"data/a.txt", "aaa"}, {"data/b.txt", "bbb"}});
  const int64_t old_ns = NowNs() - 100 * kSecond;
  for (const char* p : {"data/a.txt", "data/b.txt"}) SetMtime(t.Path(p), old_ns);
  ProjectState first = QuickProject(t);
  ASSERT_TRUE(Check(first, RealFileSystem()).completed);
  Accept(first);
  ASSERT_NE(t.Read("p.wfp").find("|q="), std::string::npos);

  // The project file holds the data, but the project no longer asks for quick re-checks.
  ProjectState s = Reopen(t.Path("p.wfp"));
  s.record.QuickCheck = false;
  OpenRecorder rec;
  CheckResult r = Check(s, rec.fs);
  EXPECT_EQ(r.trusted, 0);
  EXPECT_EQ(rec.opened, (std::set<std::string>{t.Path("data/a.txt"), t.Path("data/b.txt")}));
  Accept(s);
  const std::string text = t.Read("p.wfp");
  EXPECT_EQ(text.find("|q="), std::string::npos);
  EXPECT_EQ(text.find("<QUICK>"), std::string::npos);
}

TEST(QuickCheck, AProjectFileWithoutQuickDataIsReadWhole) {
  test::TempTree t({{"data/a.txt", "aaa"}, {"data/b.txt", "bbb"}});
  const int64_t old_ns = NowNs() - 100 * kSecond;
  for (const char* p : {"data/a.txt", "data/b.txt"}) SetMtime(t.Path(p), old_ns);
  ProjectState first = QuickProject(t, false);
  ASSERT_TRUE(Check(first, RealFileSystem()).completed);
  Accept(first);  // as any older version wrote it: four fields a line
  ASSERT_EQ(t.Read("p.wfp").find("|q="), std::string::npos);

  ProjectState s = Reopen(t.Path("p.wfp"));
  OpenRecorder rec;
  CheckResult r = Check(s, rec.fs, /*quick_run=*/true);
  EXPECT_EQ(r.trusted, 0);
  EXPECT_EQ(rec.opened.size(), 2u);
  EXPECT_EQ(s.getStatString(), "2|0|0|0|0");
  // That run's acceptance stores the data, and the next quick run trusts both.
  Accept(s);
  ProjectState next = Reopen(t.Path("p.wfp"));
  OpenRecorder rec2;
  EXPECT_EQ(Check(next, rec2.fs, true).trusted, 2);
  EXPECT_TRUE(rec2.opened.empty());
}

TEST(QuickCheck, WalkListsTimeAndIdentityAsTheFileStatusGivesThem) {
  test::TempTree t({{"data/a.txt", "aaa"}});
  const std::string a = t.Path("data/a.txt");
  SetMtime(a, NowNs() - 20 * kSecond + 987);
  auto folder = RealFileSystem().OpenFolderRoot(t.Path("data"));
  ASSERT_NE(folder, nullptr);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(folder->ListWithSizes("", entries));
  ASSERT_EQ(entries.size(), 1u);
  const struct stat st = StatOf(a);
  EXPECT_EQ(entries[0].size, 3);
  EXPECT_EQ(entries[0].mtime_ns, MtimeNs(a));
  EXPECT_EQ(entries[0].device, static_cast<uint64_t>(st.st_dev));
  EXPECT_EQ(entries[0].inode, static_cast<uint64_t>(st.st_ino));
}

}  // namespace
}  // namespace bw
