// Runs the real brindlewick-cli for end-to-end tests and captures what it prints.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace bw::test {

struct CliResult {
  int exit_code = -1;  // 128 + the signal for a program a signal ended, as a shell says
  std::string out;
  std::string err;
};

// Runs the program with `args` (no shell involved), optional text on standard input.
CliResult RunCli(const std::vector<std::string>& args, const std::string& input = {});

// The program started with its standard output on `stdout_fd` (a pipe, /dev/full), standard input
// empty and standard error captured; `out` of its result stays empty. With `ignore_sigpipe` it
// starts with SIGPIPE ignored, as some parents hand it on; otherwise as the signal's default.
class RunningCli {
 public:
  RunningCli(const std::vector<std::string>& args, int stdout_fd, bool ignore_sigpipe = false);
  ~RunningCli();  // ends a program still running (SIGKILL) and waits for it
  RunningCli(const RunningCli&) = delete;
  RunningCli& operator=(const RunningCli&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the program has ended (without waiting for it).
  bool Ended();
  // Waits for the program to end.
  CliResult Wait();

 private:
  struct Files;
  std::unique_ptr<Files> files_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace bw::test
