/*
 * Implements a std::streambuf over a file descriptor that keeps the errno of the first failed
 * write. Characters collect in a fixed buffer set up with setp; overflow, xsputn and sync each
 * empty it through Drain, which calls WriteAll, and on a terminal a newline also makes it drain.
 * Once error_ is set Drain writes nothing more and reports failure, so the ostream over it goes
 * bad. ExitStatusAfterOutput reads that errno after the run to pick the exit status.
 */
#include "app/cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace bw::cli {
namespace {

// 1 << 16 is 65536 bytes, the largest amount held before a write when the output is not a
// terminal.
constexpr size_t kBufferSize = size_t{1} << 16;

}  // namespace

StandardOutput::StandardOutput(int fd, const StopToken& stop)
    : fd_(fd), stop_(stop), line_by_line_(isatty(fd) != 0), buffer_(kBufferSize, '\0') {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutput::~StandardOutput() {
  // What is still buffered goes out here; a failure can only be recorded in error_.
  Drain();
}

bool StandardOutput::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    // A write that fails with EINTR is neither an error nor progress: the loop tries again unless
    // a stop was requested.
    if (written < 0 && errno != EINTR) {
      error_ = errno;
      return false;
    }
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
      if (size == 0) break;
    }
    // Cut short or interrupted: a signal came. After a Ctrl+C nobody waits for the rest.
    if (stop_.Requested()) {
      error_ = EINTR;
      return false;
    }
  }
  return true;
}

bool StandardOutput::Drain() {
  const size_t held = static_cast<size_t>(pptr() - pbase());
  // Once error_ is set nothing is written, but the buffer is reset either way so later puts always
  // find room.
  const bool written = error_ == 0 && WriteAll(pbase(), held);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument is a plain request to flush, answered with a non-eof value after the drain.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (line_by_line_ && traits_type::to_char_type(c) == '\n' && !Drain()) {
    return traits_type::eof();
  }
  return c;
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
  // Returning 0 after a failure makes the ostream mark itself bad.
  if (error_ != 0) return 0;
  // The base version copies into the buffer and calls overflow whenever it fills; a newline
  // anywhere in the text put then drains the whole buffer, including what follows that newline.
  const std::streamsize put = std::streambuf::xsputn(text, count);
  if (line_by_line_ && put > 0 && std::memchr(text, '\n', static_cast<size_t>(put)) && !Drain()) {
    return 0;
  }
  return put;
}

int StandardOutput::sync() {
  return Drain() ? 0 : -1;
}

int ExitStatusAfterOutput(const StandardOutput& out, int status, std::ostream& err) {
  switch (out.error()) {
    case 0:
      return status;
    case EPIPE:
      return 141;  // 128 + SIGPIPE, as a shell reports a program SIGPIPE ended
    case EINTR:
      err << "brindlewick-cli: stopped while writing; standard output is incomplete\n";
      return 130;
    default:
      err << "brindlewick-cli: error: standard output could not be written ("
          << std::strerror(out.error()) << ")\n";
      // A run that was stopped says so, whatever else went wrong.
      return status == 130 ? status : 2;
  }
}

}  // namespace bw::cli
