/*
 * Tests of the crc subcommand: one line of output per readable file, exit status 2 when any path
 * is missing, the --crc16 variant, and the exit statuses of usage errors.
 */
#include <gtest/gtest.h>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

TEST(CliCrc, PrintsOneLinePerFileAndFailsForMissingPaths) {
  test::TempTree t({{"nine", "123456789"}, {"empty", ""}, {"odd & #%.txt", "a"}});
  auto r = test::RunCli(
      {"crc", t.Path("nine"), t.Path("missing"), t.Path("empty"), t.Path("odd & #%.txt")});
  // A missing path in the middle does not stop the run: later files are still printed, but the
  // status becomes 2.
  EXPECT_EQ(r.exit_code, 2);
  // Upper-case hex without leading zeros, as the empty file's "0" shows, then two spaces and the
  // path as given.
  EXPECT_EQ(r.out, "CBF43926  " + t.Path("nine") + "\n0  " + t.Path("empty") + "\nE8B7BE43  " +
                       t.Path("odd & #%.txt") + "\n");
  EXPECT_NE(r.err.find(t.Path("missing")), std::string::npos);
}

TEST(CliCrc, Crc16AndSuccess) {
  test::TempTree t({{"nine", "123456789"}});
  auto r = test::RunCli({"crc", "--crc16", t.Path("nine")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "31C3  " + t.Path("nine") + "\n");
  EXPECT_EQ(r.err, "");
}

// Only --help, --version and a valid command exit 0; a --settings option before the subcommand is
// accepted even by crc.
TEST(CliCrc, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{}, 2},       // a subcommand is required
      {{"crc"}, 2},  // at least one path
      {{"no-such-command"}, 2},
      {{"--version"}, 0},
      {{"--help"}, 0},
      {{"--settings", "/tmp/x.ini", "crc", "/dev/null"}, 0},
  };
  for (const auto& c : cases) {
    auto r = test::RunCli(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace bw
