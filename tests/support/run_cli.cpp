/*
 * Starts the command-line program with posix_spawn, its standard streams redirected to files in a
 * TempTree, and turns its wait status into a shell-style exit code. RunCli waits at once and reads
 * both output files. RunningCli keeps the files and pid alive, so a test can poll Ended, block in
 * Wait, or leave the destructor to kill and reap it.
 */
#include "support/run_cli.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/temp_tree.h"

extern char** environ;

namespace bw::test {
namespace {

// Reads the whole file; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// Starts the program with standard input from `io`'s "stdin", standard error into its "stderr",
// and standard output into its "stdout", or onto `stdout_fd` when that is not -1.
pid_t Start(const std::vector<std::string>& args, const TempTree& io, int stdout_fd,
            bool ignore_sigpipe) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 0, 1 and 2 are opened in the child only, so the test's own streams stay untouched.
  posix_spawn_file_actions_addopen(&actions, 0, io.Path("stdin").c_str(), O_RDONLY, 0);
  if (stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, io.Path("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, io.Path("stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // An ignored signal stays ignored in the new program; a default one is set explicitly.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // SIGPIPE is reset to its default in the child unless it is meant to start ignored; an empty set
  // resets nothing.
  if (!ignore_sigpipe) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  struct sigaction ignore {
  }, kept{};
  ignore.sa_handler = SIG_IGN;
  // An ignored SIGPIPE is inherited by the child, so it is ignored in this process only around the
  // spawn and the kept action restored right after.
  if (ignore_sigpipe) sigaction(SIGPIPE, &ignore, &kept);
  std::vector<std::string> argv_text = {BW_CLI_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argv_text, which must outlive the spawn.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, BW_CLI_PATH, &actions, &attributes, argv.data(), environ);
  if (ignore_sigpipe) sigaction(SIGPIPE, &kept, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " BW_CLI_PATH);
  return pid;
}

int ExitCode(int status) {
  // For example, a program ended by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::string& input) {
  TempTree io({{"stdin", input}});
  const pid_t pid = Start(args, io, -1, false);
  int status = 0;
  waitpid(pid, &status, 0);
  CliResult result;
  result.exit_code = ExitCode(status);
  result.out = Slurp(io.Path("stdout"));
  result.err = Slurp(io.Path("stderr"));
  return result;
}

struct RunningCli::Files {
  TempTree io{{"stdin", ""}};
};

RunningCli::RunningCli(const std::vector<std::string>& args, int stdout_fd, bool ignore_sigpipe)
    : files_(std::make_unique<Files>()), pid_(Start(args, files_->io, stdout_fd, ignore_sigpipe)) {}

RunningCli::~RunningCli() {
  if (ended_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
}

bool RunningCli::Ended() {
  // WNOHANG returns 0 while the program runs, so only a reaped pid sets ended_ and status_ is
  // filled once.
  if (!ended_) ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
  return ended_;
}

CliResult RunningCli::Wait() {
  if (!ended_) {
    waitpid(pid_, &status_, 0);
    ended_ = true;
  }
  CliResult result;
  result.exit_code = ExitCode(status_);
  result.err = Slurp(files_->io.Path("stderr"));
  return result;
}

}  // namespace bw::test
