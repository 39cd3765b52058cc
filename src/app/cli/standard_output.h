// Standard output of the command line, written with plain write() calls so that no failure goes
// unseen: a full disk, a pipe whose reader went (EPIPE: SIGPIPE is ignored, so a run that already
// acted still keeps its retry list before the program ends), or a Ctrl+C while nobody reads a full
// pipe. After a failure nothing more is written, and the stream over it goes bad, so a command
// can tell that its output is lost.
#pragma once

#include <iosfwd>
#include <streambuf>
#include <string>

#include "platform/stop_token.h"

namespace bw::cli {

class StandardOutput : public std::streambuf {
 public:
  // Writes to `fd`, line by line when it is a terminal. A write interrupted by a signal is made
  // again, unless `stop` was requested by then: whoever pressed Ctrl+C is not waiting for a reader
  // that may never come.
  StandardOutput(int fd, const StopToken& stop);
  ~StandardOutput() override;
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // 0 while everything was written; else the errno of the write that failed (EINTR: a stop ended
  // a write that was waiting).
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes out what the buffer holds; false once a write failed.
  bool Drain();
  bool WriteAll(const char* data, size_t size);

  int fd_;
  const StopToken& stop_;
  bool line_by_line_;
  int error_ = 0;
  std::string buffer_;
};

// The exit status once the output is over: `status` while everything was written. A reader that
// went ends the program quietly with 141, as SIGPIPE would have; a stop that ended a waiting write
// with 130; any other failure with 2 (130 still when `status` says the run was stopped). The last
// two say so on `err`.
int ExitStatusAfterOutput(const StandardOutput& out, int status, std::ostream& err);

}  // namespace bw::cli
