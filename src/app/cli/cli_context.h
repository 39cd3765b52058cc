// What every subcommand of the command-line program shares: the global options and the streams.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/file_system.h"

namespace bw::cli {

// The exit status of brindlewick-cli, the same for every subcommand.
enum class ExitStatus : int {
  Success = 0,    // nothing changed, or every action was done
  Attention = 1,  // something changed, or some actions were skipped or failed
  Error = 2,      // the run could not start, or its result could not be kept
  Stopped = 130,  // Ctrl+C or SIGTERM: the run stopped and changed nothing
};

struct CliContext {
  std::string settings_file;  // --settings; empty means the program's own setting.ini
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  FileSystem* fs = nullptr;  // the disk every subcommand works on
  ExitStatus exit_code = ExitStatus::Success;
};

}  // namespace bw::cli
