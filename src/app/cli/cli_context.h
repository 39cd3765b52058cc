// What every subcommand of the command-line program shares: the global options and the streams.
#pragma once

#include <iosfwd>
#include <string>

namespace bw::cli {

struct CliContext {
  std::string settings_file;  // --settings; empty means the program's own setting.ini
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  int exit_code = 0;
};

}  // namespace bw::cli
