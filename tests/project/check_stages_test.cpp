#include "project/check_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "project/cls_crc.h"
#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// A project that watches every file below `root`, in sub-folders too.
ProjectDefinition EveryFileBelow(const std::string& root) {
  ProjectDefinition record;
  record.Path = root;
  record.IncludeSubfolders = true;
  record.AllFiles = true;
  return record;
}

TEST(PathList, GivesBackEachPathWithItsNameAndSharedFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    // For each path after the first: whether it lies in the folder of the one before.
    std::vector<bool> same_folder;
  };
  const Case cases[] = {
      {"one folder", {"/w/a.txt", "/w/b.txt", "/w/c"}, {true, true}},
      {"down and back up",
       {"/w/d/e/x", "/w/d/e/y", "/w/d/z", "/w/top", "/w/d/e/again"},
       {true, false, false, false}},
      {"a folder whose name extends another's", {"/w/ab/x", "/w/a/bx", "/w/ab/y"}, {false, false}},
      {"the host's top folder", {"/x", "/y", "/a/x"}, {true, false}},
      {"no separator at all", {"plain", "other"}, {true}},
      {"an empty name after a folder", {"/w/", "/w/a"}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathList list;
    for (const std::string& p : c.paths) list.Add(p);
    ASSERT_EQ(list.size(), c.paths.size());
    std::string buffer = "left over from before";
    for (size_t i = 0; i < c.paths.size(); ++i) {
      const std::string& p = c.paths[i];
      EXPECT_EQ(list.Path(i, buffer), p);
      EXPECT_EQ(list.Path(i), p);
      const size_t sep = p.rfind('/');
      const size_t name_at = sep == std::string::npos ? 0 : sep + 1;
      EXPECT_EQ(list.Name(i), p.substr(name_at)) << p;
      EXPECT_EQ(list.Folder(list.FolderOf(i)), p.substr(0, name_at)) << p;
      if (i > 0) {
        EXPECT_EQ(list.FolderOf(i) == list.FolderOf(i - 1), c.same_folder[i - 1]) << p;
      }
    }
  }
}

TEST(PathList, NamesAddedToAFolderLieInIt) {
  PathList list;
  list.ReserveFolders(7);
  list.AddFolder("/w/none/");  // folders without files, first and last too
  list.AddFolder("/w/");
  list.AddName("a");
  list.AddName("bb");
  list.AddFolder("/w/sub/");
  list.AddFolder("/w/other/");  // a folder without files
  list.AddName("c");
  list.AddName("");
  list.AddFolder("/w/taken/", std::string("xyz"), std::vector<uint32_t>{2, 3});  // as listed
  list.AddName("after");
  list.AddFolder("/w/sized/", 2, 4);
  list.AddName("s1");
  list.AddName("s2");
  list.AddFolder("/w/last/");
  const std::vector<std::string> expected = {"/w/a",           "/w/bb",       "/w/other/c",
                                             "/w/other/",      "/w/taken/xy", "/w/taken/z",
                                             "/w/taken/after", "/w/sized/s1", "/w/sized/s2"};
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list.Path(i), expected[i]);
  EXPECT_EQ(list.FolderOf(0), list.FolderOf(1));
  EXPECT_EQ(list.FolderOf(2), list.FolderOf(3));
  EXPECT_EQ(list.Folder(list.FolderOf(2)), "/w/other/");
  EXPECT_EQ(list.FolderOf(4), list.FolderOf(6));
  EXPECT_EQ(list.Folder(list.FolderOf(8)), "/w/sized/");
}

// The files a check reads, in the walk's order, whether every file is read or only some.
TEST(MatchFileTypes, GivesTheIndexesOfTheWatchedTypes) {
  PathList paths;
  for (const char* p : {"/w/a.txt", "/w/b.JPG", "/w/c", "/w/d/e.txt"}) paths.Add(p);
  struct Case {
    bool all_files;
    const char* types;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {true, "", {0, 1, 2, 3}},      {false, "txt", {0, 3}}, {false, "jpg", {1}},
      {false, "TXT;jpg", {0, 1, 3}}, {false, "doc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types);
    ProjectDefinition record;
    record.AllFiles = c.all_files;
    record.FileTypes = c.types;
    const MatchedFiles matched = MatchFileTypes(paths, record);
    std::vector<uint32_t> got;
    for (size_t i = 0; i < matched.size(); ++i) got.push_back(matched[i]);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(matched.empty(), c.expected.empty());
  }
}

// A scope given the run's stop examines nothing once it has seen the stop (it looks every few
// hundred paths), so a long baseline is not matched against the exclude patterns to its end
// first; without a stop it judges as before.
TEST(CheckScope, ExaminesNothingOnceTheRunsStopCame) {
  ProjectDefinition record;
  record.Path = "/w";
  record.AllFiles = true;
  record.IncludeSubfolders = true;
  record.Exclude = {"*.tmp"};
  StopToken stop;
  CheckScope scope(record, PathKeyPolicy(), &stop);
  EXPECT_TRUE(scope.Examines("/w/a.txt"));
  EXPECT_FALSE(scope.Examines("/w/sub/b.tmp"));
  stop.Request();
  int examined = 0;
  for (int i = 0; i < 1000; ++i) examined += scope.Examines("/w/a" + std::to_string(i) + ".txt");
  EXPECT_LT(examined, 256);
  CheckScope unstopped(record, PathKeyPolicy());
  EXPECT_TRUE(unstopped.Examines("/w/a.txt"));
}

// Which of the listing's lengths the walk keeps depends on what the caller asked for; a size is
// -1 where it did not look.
TEST(WalkProjectFolder, KeepsSizesOnlyWhereAskedFor) {
  const test::TempTree t({{"a.txt", "12345"}, {"sub/b.txt", ""}, {"sub/deeper/c.bin", "xyz"}});
  std::unique_ptr<FolderHandle> folder = RealFileSystem().OpenFolderRoot(t.root(), nullptr);
  ASSERT_TRUE(folder);
  const CheckRoot root(*folder);
  const ProjectDefinition record = EveryFileBelow(t.root());
  struct Case {
    bool list_sizes;
    bool with_status;
    bool sizes_known;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                       Case{true, true, true}}) {
    SCOPED_TRACE(std::to_string(c.list_sizes) + std::to_string(c.with_status));
    StopToken stop;
    WalkOutcome walk = WalkProjectFolder(RealFileSystem(), root, record, stop, NullProgress(),
                                         c.list_sizes, c.with_status, 2);
    ASSERT_TRUE(walk.completed);
    ASSERT_EQ(walk.paths.size(), 3u);
    for (size_t i = 0; i < walk.paths.size(); ++i) {
      const std::string path = walk.paths.Path(i);
      const std::string below = path.substr(t.root().size() + 1);
      const int64_t size = static_cast<int64_t>(t.Read(below).size());
      EXPECT_EQ(walk.SizeOf(i), c.sizes_known ? size : -1) << below;
      // The folder a file is read through is the one its path names.
      const std::string_view folder = root.FolderOf(walk.paths, walk.paths.FolderOf(i));
      const size_t sep = below.rfind('/');
      EXPECT_EQ(folder, sep == std::string::npos ? "" : below.substr(0, sep)) << below;
      EXPECT_EQ(walk.paths.Name(i), below.substr(sep == std::string::npos ? 0 : sep + 1));
    }
    EXPECT_EQ(walk.SizeOf(walk.paths.size()), -1);
  }
}

// The fingerprints reach the comparison in the walk's order, batch after batch with nothing left
// out, even when the first folder is read last; false from the taker ends the stage.
TEST(FingerprintInOrder, HandsEveryBatchOverInTheWalksOrder) {
  test::TempTree t;
  for (int d = 0; d < 4; ++d) {
    for (int f = 0; f < 70; ++f) {  // more than one batch per folder
      t.Write("d" + std::to_string(d) + "/f" + std::to_string(f), std::to_string(d * 1000 + f));
    }
  }
  test::FaultyFileSystem fs;
  std::string slow_folder = "-";  // the folder read first, made the slowest
  fs.before_operation = [&](std::string_view op, const std::string& path) {
    if (op == "read" && path.starts_with(slow_folder)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  std::unique_ptr<FolderHandle> folder = fs.OpenFolderRoot(t.root(), nullptr);
  ASSERT_TRUE(folder);
  const CheckRoot root(*folder);
  const ProjectDefinition record = EveryFileBelow(t.root());
  StopToken stop;
  const WalkOutcome walk =
      WalkProjectFolder(fs, root, record, stop, NullProgress(), false, false, 1);
  ASSERT_TRUE(walk.completed);
  const MatchedFiles matched = MatchFileTypes(walk.paths, record);
  ASSERT_EQ(matched.size(), 280u);
  slow_folder = walk.paths.Folder(walk.paths.FolderOf(matched.front()));
  for (const size_t stop_after : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(stop_after);
    std::vector<uint32_t> firsts;
    size_t expected_first = 0;
    int64_t bytes = 0;
    const bool read = FingerprintInOrder(
        root, walk.paths, matched, true, 3, stop, NullProgress(), bytes, false, nullptr,
        [&](PrintBatch& batch) {
          EXPECT_EQ(batch.first, expected_first);
          expected_first = batch.first + batch.prints.size();
          for (size_t k = 0; k < batch.prints.size(); ++k) {
            const std::string path = walk.paths.Path(matched[batch.first + k]);
            const std::string text = t.Read(path.substr(t.root().size() + 1));
            EXPECT_EQ(batch.prints[k].outcome, ReadOutcome::Ok) << path;
            EXPECT_EQ(batch.prints[k].crc, static_cast<uint32_t>(clsCRC().CalculateString(text)))
                << path;
          }
          firsts.push_back(batch.first);
          return stop_after == 0 || firsts.size() < stop_after;
        });
    if (stop_after == 0) {
      EXPECT_TRUE(read);
      EXPECT_EQ(expected_first, matched.size());
      EXPECT_GT(firsts.size(), 4u);
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(firsts.size(), stop_after);
    }
  }
}

// The candidates noted during the comparison come back as the sets of files sharing a CRC text,
// each with its path and in the walk's order, whatever order the notes came in; a file alone
// with its text is dropped.
TEST(DuplicateCandidates, TakeSharedKeepsTheFilesThatShareATextInTheWalksOrder) {
  struct Note {
    const char* crc;  // as a check would store it; "" for a number noted as such
    uint32_t number;
    uint32_t path_index;
  };
  struct Case {
    const char* name;
    std::vector<Note> notes;
    // Each set: its key text, then its paths in the walk's order.
    std::vector<std::vector<std::string>> sets;
  };
  // Paths far apart, so the notes span several words of any bit set.
  PathList paths;
  for (uint32_t i = 0; i < 300; ++i)
    paths.Add("/w/d" + std::to_string(i / 7) + "/f" + std::to_string(i));
  const auto path = [&](uint32_t i) { return paths.Path(i); };
  const Case cases[] = {
      {"nothing noted", {}, {}},
      {"no text shared", {{"", 1, 0}, {"", 2, 5}, {"7", 0, 9}}, {}},
      {"numbers in the walk's order",
       {{"", 0xAB, 3},
        {"", 0x10, 63},
        {"", 0xAB, 64},
        {"", 0x10, 65},
        {"", 5, 66},
        {"", 0xAB, 299}},
       {{"10", path(63), path(65)}, {"AB", path(3), path(64), path(299)}}},
      {"a stored text in the check's form is its number",
       {{"", 0xFF, 1}, {"FF", 0, 2}, {"0", 0, 3}, {"", 0, 4}},
       {{"0", path(3), path(4)}, {"FF", path(1), path(2)}}},
      {"odd texts share only with the same text",
       {{"00FF", 0, 10}, {"", 0xFF, 11}, {"00FF", 0, 12}, {"ff", 0, 13}, {"x", 0, 14}},
       {{"00FF", path(10), path(12)}}},
      {"notes out of the walk's order",
       {{"", 9, 200},
        {"", 9, 7},
        {"", 4, 100},
        {"odd", 0, 50},
        {"", 9, 130},
        {"", 4, 1},
        {"odd", 0, 2}},
       {{"4", path(1), path(100)},
        {"9", path(7), path(130), path(200)},
        {"odd", path(2), path(50)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DuplicateCandidates candidates;
    candidates.Reserve(c.notes.size());
    for (const Note& n : c.notes) {
      if (*n.crc) {
        candidates.Note(std::string_view(n.crc), n.path_index);
      } else {
        candidates.Note(n.number, n.path_index);
      }
    }
    const SharedCandidates shared = candidates.TakeShared(paths);
    EXPECT_TRUE(candidates.empty());
    std::vector<std::vector<std::string>> sets;
    std::vector<uint32_t> places;
    shared.ForEachRun([&](CandidateKey key, const std::vector<uint32_t>& run) {
      std::vector<std::string> set = {shared.KeyText(key)};
      for (uint32_t place : run) {
        set.push_back(shared.paths().Path(place));
        places.push_back(place);
      }
      sets.push_back(std::move(set));
    });
    // Numbers come in the order of their value, odd texts after them in the order they came.
    EXPECT_EQ(sets, c.sets);
    // A file's place tells the walk's order among all the sets.
    std::vector<std::string> by_place(shared.paths().size());
    for (uint32_t place : places) by_place[place] = shared.paths().Path(place);
    EXPECT_TRUE(std::is_sorted(by_place.begin(), by_place.end(), [&](const auto& a, const auto& b) {
      return std::stoi(a.substr(a.rfind('f') + 1)) < std::stoi(b.substr(b.rfind('f') + 1));
    }));
    EXPECT_EQ(places.size(), shared.size());
  }
}

}  // namespace
}  // namespace bw
