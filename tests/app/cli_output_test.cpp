// Standard output that cannot be written: a full disk, a reader that went, a Ctrl+C while nobody
// reads a full pipe. Each ends the command with its own exit status, never with success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using test::RunCli;
using test::RunningCli;

// A project watching "data" with "mirror" as its target, copying new files.
class CliOutput : public ::testing::Test {
 protected:
  test::TempTree t;
  std::string project = t.Path("p.wfp");
  std::string settings = t.Path("setting.ini");

  void Make(int files) {
    t.MakeFolder("data");
    for (int i = 0; i < files; ++i) {
      t.Write("data/a file with a rather long name to fill the pipe soon " + std::to_string(i),
              "x");
    }
    auto r = RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--target",
                     t.Path("mirror"), "--sync-new"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  std::vector<std::string> Args(const std::vector<std::string>& command) const {
    std::vector<std::string> args = {"--settings", settings};
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }
};

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

// Every command that prints, as each prints it: a full disk is an error (2) with a message, and
// a reader that went ends the program quietly with 141, whether SIGPIPE came ignored or not.
TEST_F(CliOutput, AWriteThatFailsEndsEveryPrintingCommandWithItsStatus) {
  Make(3);
  const std::vector<std::vector<std::string>> commands = {{"show", project},
                                                          {"check", project},
                                                          {"check", "--json", project},
                                                          {"sync", "--dry-run", project},
                                                          {"sync", project},
                                                          {"crc", project},
                                                          {"settings", "show"},
                                                          {"--version"}};
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front() + " " + command[1 % command.size()]);
    if (command.front() == "settings") {
      ASSERT_EQ(RunCli(Args({"settings", "reset"})).exit_code, 0);
    }
    auto disk_full = RunningCli(Args(command), full).Wait();
    EXPECT_EQ(disk_full.exit_code, 2) << disk_full.err;
    EXPECT_NE(disk_full.err.find("standard output could not be written (No space left on device)"),
              std::string::npos)
        << disk_full.err;
    for (bool ignore_sigpipe : {true, false}) {
      Pipe gone;
      close(gone.read);
      gone.read = -1;
      auto closed = RunningCli(Args(command), gone.write, ignore_sigpipe).Wait();
      EXPECT_EQ(closed.exit_code, 141) << "SIGPIPE ignored: " << ignore_sigpipe << closed.err;
      EXPECT_EQ(closed.err.find("standard output"), std::string::npos) << closed.err;
    }
  }
  close(full);
}

// A check whose list nobody could read does not accept what it found: the changes would never
// be listed again.
TEST_F(CliOutput, ACheckWhoseListIsLostIsNotAccepted) {
  Make(2);
  const std::string before = t.Read("p.wfp");
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  auto r = RunningCli(Args({"check", "--accept", project}), full).Wait();
  close(full);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(t.Read("p.wfp"), before);
  EXPECT_EQ(RunCli(Args({"check", "--accept", project})).exit_code, 1);
  EXPECT_NE(t.Read("p.wfp"), before);
}

// Watching runs until stopped; a reader that went stops it, as Ctrl+C would.
TEST_F(CliOutput, WatchingEndsWhenItsReaderWent) {
  Make(1);
  Pipe gone;
  close(gone.read);
  gone.read = -1;
  auto r = RunningCli(Args({"watch", project}), gone.write, true).Wait();
  EXPECT_EQ(r.exit_code, 141) << r.err;
}

// sync's lines fill a pipe nobody reads; Ctrl+C then ends the waiting write, and the program ends
// as stopped (130), not as a success whose output was cut.
TEST_F(CliOutput, CtrlCWhileTheOutputWaitsForAFullPipeEndsAsStopped) {
  Make(200);
  Pipe slow;
  ASSERT_GE(fcntl(slow.write, F_SETPIPE_SZ, 4096), 0);
  const int capacity = fcntl(slow.write, F_GETPIPE_SZ);
  RunningCli cli(Args({"sync", project}), slow.write);
  // Until the pipe is full, so the program waits in a write (or is about to).
  for (int held = 0; held < capacity;) {
    ASSERT_FALSE(cli.Ended()) << "ended before its output filled the pipe";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ioctl(slow.read, FIONREAD, &held), 0);
  }
  // A Ctrl+C that comes just before the write begins is seen by the next one.
  while (!cli.Ended()) {
    kill(cli.pid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto r = cli.Wait();
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_NE(r.err.find("standard output is incomplete"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace bw
