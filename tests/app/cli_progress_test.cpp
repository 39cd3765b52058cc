// The progress line is for a person at a terminal: standard error that goes to a file, a pipe or
// the journal (the watch service) gets the run's messages and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using test::RunCli;

// Runs the program with standard error on a terminal of its own (standard output on /dev/null)
// and returns what that terminal was sent.
std::string TerminalErrorOf(const std::vector<std::string>& args) {
  int terminal = -1, program_side = -1;
  if (openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(program_side, STDERR_FILENO);
    close(terminal);
    std::vector<char*> argv = {const_cast<char*>(BW_CLI_PATH)};
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(BW_CLI_PATH, argv.data());
    _exit(127);
  }
  close(program_side);
  std::string sent;
  char buffer[4096];
  ssize_t n;
  // Reading ends with EIO once the program, the terminal's last user, has ended.
  while ((n = read(terminal, buffer, sizeof buffer)) > 0)
    sent.append(buffer, static_cast<size_t>(n));
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
  return sent;
}

// A line is redrawn in place: a carriage return and the erase-line sequence.
bool HasProgressLine(const std::string& err) {
  return err.find("\r\033[K") != std::string::npos;
}

TEST(CliProgress, ShowsOnATerminalAndNowhereElse) {
  test::TempTree t({{"data/a.txt", "a"}, {"data/sub/b.txt", "bb"}, {"target/.keep", ""}});
  const std::string project = t.Path("p.ssp");
  const std::string settings = t.Path("setting.ini");
  ASSERT_EQ(RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--subfolders",
                    "--target", t.Path("target"), "--sync-new"})
                .exit_code,
            0);
  const std::vector<std::vector<std::string>> runs = {
      {"--settings", settings, "check", project},
      {"--settings", settings, "sync", "--dry-run", project},
      {"--settings", settings, "sync", project},
  };
  for (const auto& args : runs) {
    const std::string command = args[2] + (args.size() > 4 ? " " + args[3] : "");
    // Standard error to a file: the messages only.
    const test::CliResult quiet = RunCli(args);
    EXPECT_LE(quiet.exit_code, 1) << command << ": " << quiet.err;
    EXPECT_EQ(quiet.err.find('\r'), std::string::npos) << command << ": " << quiet.err;
    EXPECT_EQ(quiet.err.find('\033'), std::string::npos) << command << ": " << quiet.err;
    // The same run at a terminal draws the line, so the quiet run above was quiet for its reason.
    EXPECT_TRUE(HasProgressLine(TerminalErrorOf(args))) << command;
  }
}

}  // namespace
}  // namespace bw
