// `brindlewick-cli watch` as a user runs it: a real process on a real folder, stopped by SIGINT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::RunCli;

// The program running in the background, its standard output read line by line.
class WatchProcess {
 public:
  // Starts the CLI with stdout on a pipe and stderr thrown away. The parent closes the write end
  // so a read sees end of file once the child is gone. If execv fails, the child exits with 127
  // and never returns into the test.
  explicit WatchProcess(std::vector<std::string> args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      close(out[0]);
      std::vector<char*> argv = {const_cast<char*>(BW_CLI_PATH)};
      // args is held by value, so the pointers stay valid up to execv in the child.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(BW_CLI_PATH, argv.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
  }
  ~WatchProcess() {
    // pid_ is -1 once Interrupt has reaped the child, so a process that has already exited is not
    // killed.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
  }
  // Waits (at most 10 s) for a line holding `text`; everything read is kept in `seen`.
  bool WaitForLine(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      // Takes complete lines already buffered before reading more, so a line read during an
      // earlier call can still match. Lines before the match are used up, so the waits have to
      // come in the order the program prints them. A partial last line stays in buffer_.
      for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        seen.push_back(line);
        if (line.find(text) != std::string::npos) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      // Gives false on a timeout, a poll error, end of file (the child exited) or a read error.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Sends SIGINT and returns the exit status (-1 when it did not exit normally within 10 s).
  int Interrupt() {
    kill(pid_, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    // Polls every 20 ms. On a timeout pid_ stays set, so the destructor still kills and reaps the
    // child.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      // With no descriptors, poll is just a 20 ms sleep.
      poll(nullptr, 0, 20);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Every line consumed so far, kept for messages when a wait fails.
  std::vector<std::string> seen;

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

TEST(CliWatch, ReportsChangesSynchronisesAndEndsOnCtrlC) {
  // target/.keep makes the target folder exist before the watch starts.
  test::TempTree t({{"data/a.txt", "a"}, {"data/sub/b.txt", "b"}, {"target/.keep", ""}});
  const std::string project = t.Path("p.wfp");
  const std::string settings = t.Path("setting.ini");
  ASSERT_EQ(RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--subfolders",
                    "--target", t.Path("target"), "--sync-new", "--sync-modified"})
                .exit_code,
            0);
  // The accept sets the baseline, so the watch reports only what the test changes afterwards.
  ASSERT_EQ(RunCli({"--settings", settings, "check", project, "--accept"}).exit_code, 1);

  WatchProcess watch({"--settings", settings, "watch", "--sync", project});
  // data and data/sub make the 2 folders.
  ASSERT_TRUE(watch.WaitForLine("watching\t" + t.Path("data") + "\t2 folders"));
  ASSERT_TRUE(watch.WaitForLine("full-check\tnone\t2|0|0|0|0"));
  t.Write("data/sub/c.txt", "c");
  ASSERT_TRUE(watch.WaitForLine("new\t" + t.Path("data/sub/c.txt")));
  // The copy is checked only after the sync line, because it may not have happened before that.
  ASSERT_TRUE(watch.WaitForLine("sync\tcopied"));
  EXPECT_EQ(t.Read("target/sub/c.txt"), "c");
  t.Write("data/a.txt", "changed");
  ASSERT_TRUE(watch.WaitForLine("changed\t" + t.Path("data/a.txt")));
  // A new folder's files are found even when they came before its watch did.
  t.MakeFolder("data/fresh");
  // The file is written right after the folder is made, possibly before the folder is watched; the
  // watch must still report it.
  t.Write("data/fresh/d.txt", "d");
  ASSERT_TRUE(watch.WaitForLine("new\t" + t.Path("data/fresh/d.txt")));
  // SIGINT ends the watch normally, with exit 0.
  EXPECT_EQ(watch.Interrupt(), 0);
}

TEST(CliWatch, AProjectThatCannotBeWatchedIsAStartUpError) {
  test::TempTree t({{"data/a.txt", "a"}});
  const std::string project = t.Path("p.wfp");
  ASSERT_EQ(RunCli({"new", project, "--folder", t.Path("data"), "--all-files"}).exit_code, 0);
  // With the watched folder removed, the watch cannot start and exits with 2, with or without
  // --sync.
  std::filesystem::remove_all(t.Path("data"));
  EXPECT_EQ(RunCli({"--settings", t.Path("s.ini"), "watch", project}).exit_code, 2);
  EXPECT_EQ(RunCli({"--settings", t.Path("s.ini"), "watch", "--sync", project}).exit_code, 2);
}

}  // namespace
}  // namespace bw
