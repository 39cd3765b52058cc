#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_whole_reads.h"
#include "platform/stop_token.h"
#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using test::TempTree;

// What ReadWholeFiles told of each file, as one line: how it ended, the kind and size it saw,
// why it could not be opened, and the bytes it handed over. A file told of twice is a fault.
class Recorder : public WholeFileSink {
 public:
  explicit Recorder(size_t files) : bytes_(files), lines(files) {}
  void Block(size_t index, const uint8_t* data, size_t size) override {
    if (!lines[index].empty()) ADD_FAILURE() << "a block after the end of file " << index;
    bytes_[index].append(reinterpret_cast<const char*>(data), size);
    if (on_block) on_block(index);
  }
  void Done(size_t index, WholeRead end, const FileStat* status, const FsError& error) override {
    if (!lines[index].empty()) ADD_FAILURE() << "file " << index << " ended twice";
    lines[index] = std::to_string(static_cast<int>(end)) + " kind " +
                   (status ? std::to_string(static_cast<int>(status->kind)) : "-") + " size " +
                   (status ? std::to_string(status->size) : "-") + " '" + error.reason + "' " +
                   bytes_[index];
  }
  std::function<void(size_t index)> on_block;

 private:
  std::vector<std::string> bytes_;

 public:
  std::vector<std::string> lines;
};

// Contents no two files share, of any length: a block handed to the wrong file, or twice, or out
// of order, shows.
std::string Pattern(size_t length, unsigned seed) {
  std::string out(length, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>('a' + (x >> 16) % 26);
  }
  return out;
}

// A temporary folder of files in the order a case reads them, opened on the host.
class OrderedFolder {
 public:
  void Add(std::string name, std::string bytes) {
    order_.push_back(name);
    bytes_[std::move(name)] = std::move(bytes);
  }
  // `count` ten-byte files "f0", "f1", ..., no two alike.
  void AddSmall(unsigned count) {
    for (unsigned i = 0; i < count; ++i) Add("f" + std::to_string(i), Pattern(10, i));
  }
  // Writes the files out and opens the folder (null when it cannot be).
  FolderHandle* Open() {
    tree_.emplace(bytes_);
    names_.assign(order_.begin(), order_.end());
    root_ = RealFileSystem().OpenFolderRoot(tree_->root());
    return root_.get();
  }

  const std::vector<std::string_view>& names() const { return names_; }
  const std::string& NameAt(size_t i) const { return order_[i]; }
  const std::string& BytesAt(size_t i) const { return bytes_.at(order_[i]); }
  const TempTree& tree() const { return *tree_; }

 private:
  std::map<std::string, std::string> bytes_;
  std::vector<std::string> order_;
  std::vector<std::string_view> names_;
  std::optional<TempTree> tree_;
  std::unique_ptr<FolderHandle> root_;
};

enum class Way { Plain, Ring };

// Every case reads through the ring and with one call at a time.
class WholeReadsTest : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::Ring && !RingWholeReadsAvailable()) {
      GTEST_SKIP() << "this build or kernel has no io_uring";
    }
    UsePlainWholeReads(GetParam() == Way::Plain);
  }
  void TearDown() override { UsePlainWholeReads(false); }
};

INSTANTIATE_TEST_SUITE_P(Ways, WholeReadsTest, ::testing::Values(Way::Plain, Way::Ring),
                         [](const auto& info) {
                           return info.param == Way::Plain ? "Plain" : "Ring";
                         });

// More files than are ever in flight, among them every kind of name a folder can hold, answer as
// the generic calls do (what a decorated file system uses), with buffers that give each file one
// block, several, or share one block among all.
TEST_P(WholeReadsTest, AnswersAsTheGenericCalls) {
  std::map<std::string, std::string> files;
  std::vector<std::string> owned;
  for (unsigned i = 0; i < 40; ++i) {
    owned.push_back("f" + std::to_string(i));
    files["d/" + owned.back()] = Pattern(1 + i * 37, i);
  }
  files["d/empty"] = "";
  files["d/big"] = Pattern(70000, 99);  // larger than any buffer below
  TempTree tree(files);
  tree.MakeFolder("d/sub");
  ASSERT_EQ(::symlink("f1", tree.Path("d/link").c_str()), 0);
  ASSERT_EQ(::mkfifo(tree.Path("d/fifo").c_str(), 0600), 0);
  for (const char* other : {"big", "empty", "link", "fifo", "sub", "gone"}) owned.push_back(other);
  owned.insert(owned.begin() + 3, "gone");  // listed, then removed before it was read
  const std::vector<std::string_view> names(owned.begin(), owned.end());

  auto root = RealFileSystem().OpenFolderRoot(tree.root());
  ASSERT_NE(root, nullptr);
  test::FaultyFileSystem generic_fs;
  auto generic = generic_fs.OpenFolderRoot(tree.root());
  ASSERT_NE(generic, nullptr);
  for (size_t buffer_size : {size_t{16}, size_t{4096}, size_t{65536}, size_t{1} << 18}) {
    for (bool skip_empty : {false, true}) {
      SCOPED_TRACE(std::to_string(buffer_size) + (skip_empty ? ", skipping empty files" : ""));
      std::vector<uint8_t> buffer(buffer_size);
      Recorder fast(names.size()), slow(names.size());
      root->ReadWholeFiles("d", names, skip_empty, buffer, nullptr, fast);
      generic->ReadWholeFiles("d", names, skip_empty, buffer, nullptr, slow);
      EXPECT_EQ(fast.lines, slow.lines);
      EXPECT_EQ(fast.lines[0], "0 kind 0 size 1 '' " + files["d/f0"]);
      EXPECT_EQ(fast.lines[3], "1 kind - size - 'No such file or directory' ");
      EXPECT_EQ(fast.lines[40], "0 kind 0 size 1444 '' " + files["d/f39"]);
      EXPECT_EQ(fast.lines[41], "0 kind 0 size 70000 '' " + files["d/big"]);
      EXPECT_EQ(fast.lines[42], skip_empty ? "5 kind 0 size 0 '' " : "0 kind 0 size 0 '' ");
      EXPECT_EQ(fast.lines[43],
                "2 kind 2 size 2 'a symbolic link is in the way, and links are never followed' ");
      EXPECT_EQ(fast.lines[44].substr(0, 9), "3 kind 2 ");  // a FIFO opens, but is no file
      EXPECT_EQ(fast.lines[45].substr(0, 9), "3 kind 1 ");
      EXPECT_EQ(fast.lines[46], "1 kind - size - 'No such file or directory' ");
    }
  }
}

// A file written to while it is read is Changed, never read as what it became; the others of the
// batch are not disturbed.
TEST_P(WholeReadsTest, AFileWrittenToWhileReadIsChanged) {
  const std::string big = Pattern(20000, 1);
  TempTree tree({{"a", "first"}, {"grows", big}, {"b", "second"}});
  auto root = RealFileSystem().OpenFolderRoot(tree.root());
  ASSERT_NE(root, nullptr);
  const std::vector<std::string_view> names = {"a", "grows", "b"};
  for (size_t buffer_size : {size_t{16384}, size_t{1} << 18}) {
    SCOPED_TRACE(buffer_size);
    tree.Write("grows", big);
    std::vector<uint8_t> buffer(buffer_size);
    Recorder sink(names.size());
    bool appended = false;
    sink.on_block = [&](size_t index) {
      if (index != 1 || appended) return;
      appended = true;
      std::ofstream(tree.Path("grows"), std::ios::app) << "more";
    };
    root->ReadWholeFiles("", names, false, buffer, nullptr, sink);
    EXPECT_TRUE(appended);
    EXPECT_EQ(sink.lines[0], "0 kind 0 size 5 '' first");
    EXPECT_EQ(sink.lines[1].substr(0, 21), "7 kind 0 size 20000 '");
    EXPECT_EQ(sink.lines[2], "0 kind 0 size 6 '' second");
  }
}

// A stop ends the file being read (Stopped, no further block) and begins no other file; what was
// begun is told once.
TEST_P(WholeReadsTest, AStopEndsTheFileReadAndBeginsNoOther) {
  OrderedFolder folder;
  folder.Add("big", Pattern(100000, 7));
  folder.AddSmall(60);
  FolderHandle* root = folder.Open();
  ASSERT_NE(root, nullptr);
  const std::vector<std::string_view>& names = folder.names();
  std::vector<uint8_t> buffer(size_t{1} << 16);  // the big file takes several blocks either way
  StopToken stop;
  Recorder sink(names.size());
  sink.on_block = [&](size_t index) {
    if (index == 0) stop.Request();
  };
  root->ReadWholeFiles("", names, false, buffer, &stop, sink);
  EXPECT_EQ(sink.lines[0].substr(0, 22), "8 kind 0 size 100000 '");
  EXPECT_EQ(sink.lines.back(), "") << "a file begun after the stop";
  for (size_t i = 1; i < names.size(); ++i) {
    if (sink.lines[i].empty()) continue;
    EXPECT_EQ(sink.lines[i], "0 kind 0 size 10 '' " + folder.BytesAt(i)) << folder.NameAt(i);
  }
}

// The descriptors this process has open. A thread's ring is set up on its first read, so a test
// counts only after one.
size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

// Large files among many small ones (more than are in flight, so their parts of the buffer are
// small) are read whole and in order, a write to one while it is read makes it Changed, and no
// descriptor is left open, whatever the buffer.
TEST_P(WholeReadsTest, LargeFilesAmongSmallOnesAreReadWhole) {
  OrderedFolder folder;
  for (unsigned i = 0; i < 40; ++i) {
    folder.Add("f" + std::to_string(i), Pattern(100 + i * 300, i));
    if (i % 10 == 1) folder.Add("large" + std::to_string(i), Pattern(150000 + i * 20000, 1000 + i));
  }
  FolderHandle* root = folder.Open();
  ASSERT_NE(root, nullptr);
  const std::vector<std::string_view>& names = folder.names();
  const size_t grows =
      static_cast<size_t>(std::find(names.begin(), names.end(), "large21") - names.begin());
  test::FaultyFileSystem generic_fs;
  auto generic = generic_fs.OpenFolderRoot(folder.tree().root());
  ASSERT_NE(generic, nullptr);
  for (size_t buffer_size : {size_t{8192}, size_t{65536}, size_t{1} << 18}) {
    SCOPED_TRACE(buffer_size);
    std::vector<uint8_t> buffer(buffer_size);
    Recorder slow(names.size());
    generic->ReadWholeFiles("", names, false, buffer, nullptr, slow);
    Recorder first(names.size());
    root->ReadWholeFiles("", names, false, buffer, nullptr, first);
    const size_t descriptors = OpenDescriptors();
    Recorder fast(names.size());
    root->ReadWholeFiles("", names, false, buffer, nullptr, fast);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(fast.lines, slow.lines);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& bytes = folder.BytesAt(i);
      EXPECT_EQ(fast.lines[i], "0 kind 0 size " + std::to_string(bytes.size()) + " '' " + bytes)
          << folder.NameAt(i);
    }

    Recorder changed(names.size());
    size_t blocks = 0;
    changed.on_block = [&](size_t index) {
      if (index == grows && ++blocks == 2) {
        std::ofstream(folder.tree().Path(folder.NameAt(grows)), std::ios::app) << "more";
      }
    };
    root->ReadWholeFiles("", names, false, buffer, nullptr, changed);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_GE(blocks, 2u);
    for (size_t i = 0; i < names.size(); ++i) {
      if (i == grows) {
        EXPECT_EQ(changed.lines[i].substr(0, 22), "7 kind 0 size 570000 '");
      } else {
        EXPECT_EQ(changed.lines[i], fast.lines[i]) << folder.NameAt(i);
      }
    }
    folder.tree().Write(folder.NameAt(grows), folder.BytesAt(grows));
  }
}

// A stop while small files are read still tells of every large file already opened (read whole
// before the stop, or Stopped), begins nothing after it, and leaves no descriptor open.
TEST_P(WholeReadsTest, AStopAmongSmallFilesTellsOfTheLargeOnesBegun) {
  OrderedFolder folder;
  for (unsigned i = 0; i < 8; ++i) folder.Add("large" + std::to_string(i), Pattern(200000, 50 + i));
  folder.AddSmall(60);
  FolderHandle* root = folder.Open();
  ASSERT_NE(root, nullptr);
  const std::vector<std::string_view>& names = folder.names();
  std::vector<uint8_t> buffer(size_t{1} << 16);
  Recorder first(names.size());
  root->ReadWholeFiles("", names, false, buffer, nullptr, first);
  const size_t descriptors = OpenDescriptors();
  StopToken stop;
  Recorder sink(names.size());
  sink.on_block = [&](size_t index) {
    if (index == 10) stop.Request();
  };
  root->ReadWholeFiles("", names, false, buffer, &stop, sink);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(sink.lines.back(), "") << "a file begun after the stop";
  // A Stopped file's bytes are what it got before the stop: a beginning of it.
  const auto told_of = [&](size_t i) {
    const std::string& line = sink.lines[i];
    const std::string& bytes = folder.BytesAt(i);
    const std::string size = "kind 0 size " + std::to_string(bytes.size()) + " '' ";
    if (line == "0 " + size + bytes) return true;
    if (line.rfind("8 " + size, 0) != 0) return false;
    return bytes.rfind(line.substr(size.size() + 2), 0) == 0;
  };
  for (size_t i = 0; i < names.size(); ++i) {
    if (i < 8 || !sink.lines[i].empty()) EXPECT_TRUE(told_of(i)) << sink.lines[i];
  }
}

// A file this process may not read is Unreadable with the system's reason, its status taken by
// name; the files around it are read.
TEST_P(WholeReadsTest, AFileThatCannotBeOpenedKeepsItsReason) {
  if (!test::FilePermissionsAreEnforced()) GTEST_SKIP() << "this process reads any file";
  TempTree tree({{"a", "aa"}, {"locked", "secret"}, {"locked-empty", ""}, {"b", "bb"}});
  ::chmod(tree.Path("locked").c_str(), 0);
  ::chmod(tree.Path("locked-empty").c_str(), 0);
  auto root = RealFileSystem().OpenFolderRoot(tree.root());
  ASSERT_NE(root, nullptr);
  test::FaultyFileSystem generic_fs;
  auto generic = generic_fs.OpenFolderRoot(tree.root());
  ASSERT_NE(generic, nullptr);
  const std::vector<std::string_view> names = {"a", "locked", "locked-empty", "b"};
  for (bool skip_empty : {false, true}) {
    SCOPED_TRACE(skip_empty);
    std::vector<uint8_t> buffer(size_t{1} << 16);
    Recorder fast(names.size()), slow(names.size());
    root->ReadWholeFiles("", names, skip_empty, buffer, nullptr, fast);
    generic->ReadWholeFiles("", names, skip_empty, buffer, nullptr, slow);
    EXPECT_EQ(fast.lines, slow.lines);
    EXPECT_EQ(fast.lines[0], "0 kind 0 size 2 '' aa");
    EXPECT_EQ(fast.lines[1], "2 kind 0 size 6 'Permission denied' ");
    EXPECT_EQ(fast.lines[2], skip_empty ? "5 kind 0 size 0 'Permission denied' "
                                        : "2 kind 0 size 0 'Permission denied' ");
    EXPECT_EQ(fast.lines[3], "0 kind 0 size 2 '' bb");
  }
  ::chmod(tree.Path("locked").c_str(), 0644);
  ::chmod(tree.Path("locked-empty").c_str(), 0644);
}

// A ring that fails for good, at whatever moment of a batch, never ends the program: every file
// is still told of once, as the plain calls tell it (one in flight goes on where it was, one whose
// open was never answered is opened again), no descriptor stays open, and the thread goes on
// reading. Each moment breaks a thread of its own: a thread's ring stays broken.
TEST(BrokenRing, EveryFileIsStillToldOfOnce) {
  if (!RingWholeReadsAvailable()) GTEST_SKIP() << "this build or kernel has no io_uring";
  OrderedFolder folder;
  for (unsigned i = 0; i < 50; ++i) {
    folder.Add("f" + std::to_string(i), Pattern(100 + i * 997, i));
    if (i % 12 == 5) folder.Add("large" + std::to_string(i), Pattern(300000, 500 + i));
    if (i == 20) folder.Add("empty", "");
    if (i == 30) folder.Add("gone", "");
  }
  FolderHandle* root = folder.Open();
  ASSERT_NE(root, nullptr);
  std::filesystem::remove(folder.tree().Path("gone"));
  const std::vector<std::string_view>& names = folder.names();
  test::FaultyFileSystem generic_fs;
  auto generic = generic_fs.OpenFolderRoot(folder.tree().root());
  ASSERT_NE(generic, nullptr);
  // The ring fails before it takes the calls waiting in it, or after it has taken them.
  for (bool submitted : {false, true}) {
    for (size_t buffer_size : {size_t{8192}, size_t{65536}, size_t{1} << 18}) {
      std::vector<uint8_t> buffer(buffer_size);
      Recorder slow(names.size());
      generic->ReadWholeFiles("", names, false, buffer, nullptr, slow);
      // Waits from the batch's first to its last fail, each in a batch of its own (the early ones
      // all, later ones more sparsely: a wait among many is much like its neighbours).
      int after = 0;
      for (bool failed = true; failed; after += after / 2 + 1) {
        SCOPED_TRACE(std::to_string(buffer_size) + (submitted ? ", submitted" : "") +
                     ", failing wait " + std::to_string(after));
        const size_t descriptors = OpenDescriptors();
        Recorder broken(names.size()), later(names.size());
        std::thread reader([&] {
          FailRingWait(after, EBADFD, submitted);
          root->ReadWholeFiles("", names, false, buffer, nullptr, broken);
          failed = !RingWaitFailurePending();
          FailRingWait(-1, 0, false);
          root->ReadWholeFiles("", names, false, buffer, nullptr, later);
        });
        reader.join();
        EXPECT_EQ(broken.lines, slow.lines);
        EXPECT_EQ(later.lines, slow.lines);
        EXPECT_EQ(OpenDescriptors(), descriptors);
      }
      EXPECT_GT(after, 3) << "too few waits to break the ring with files in flight";
    }
  }
}

}  // namespace
}  // namespace bw
