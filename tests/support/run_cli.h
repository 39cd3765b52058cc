// Runs the real brindlewick-cli for end-to-end tests and captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace bw::test {

struct CliResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args` (no shell involved), optional text on standard input.
CliResult RunCli(const std::vector<std::string>& args, const std::string& input = {});

}  // namespace bw::test
