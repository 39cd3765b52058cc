// Ctrl+C as the command line's check and accept see it: in process, with the interrupt's stop
// token requested at chosen moments, so the timing is exact.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "app/cli/check_run.h"
#include "support/faulty_file_system.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using test::RunCli;

// Each test starts from a project over "data" whose changes were accepted once, plus one file
// added after that. The context sends output to the two streams and file access through fs_.
class CliStop : public ::testing::Test {
 protected:
  // 3 << 18 is 786,432 bytes. Both .bin files hold these same bytes, so the check has to compare
  // them byte for byte.
  const std::string big_ = std::string(3 << 18, 'q');  // several comparison blocks
  test::TempTree t{{{"data/one.bin", big_}, {"data/two.bin", big_}, {"data/a.txt", "a"}}};
  std::string project_ = t.Path("p.wfp");
  std::ostringstream out_, err_;
  test::FaultyFileSystem fs_;
  cli::CliContext ctx_;

  void SetUp() override {
    ASSERT_EQ(RunCli({"new", project_, "--folder", t.Path("data"), "--all-files"}).exit_code, 0);
    // The first check of the new project is expected to exit with 1; its --accept records the
    // state that later reads of p.wfp are compared against.
    ASSERT_EQ(
        RunCli({"--settings", t.Path("setting.ini"), "check", project_, "--accept"}).exit_code, 1);
    // Written after the accept, so the next check finds exactly one new file.
    t.Write("data/new.txt", "n");
    ctx_.settings_file = t.Path("setting.ini");
    ctx_.out = &out_;
    ctx_.err = &err_;
    ctx_.fs = &fs_;
  }
};

TEST_F(CliStop, CtrlCDuringTheDuplicateComparisonEndsTheCheckWithNothingSaved) {
  const std::string before = t.Read("p.wfp");
  StopToken interrupt;
  std::map<std::string, int> opens;
  // Counts opens per path and requests the token when either file is opened a second time, so the
  // stop lands inside the comparison.
  fs_.on_open = [&](const std::string& path) {
    if (++opens[path] == 2) interrupt.Request();  // the second open is the byte comparison
  };
  cli::CheckRun run;
  run.stop = &interrupt;
  // Stopped mid-run, the check returns false and leaves the project file exactly as it was.
  EXPECT_FALSE(cli::RunCheck(project_, {}, ctx_, run));
  EXPECT_EQ(ctx_.exit_code, cli::ExitStatus::Stopped);
  EXPECT_TRUE(run.result.stopped);
  EXPECT_EQ(t.Read("p.wfp"), before);
}

TEST_F(CliStop, CtrlCBetweenTheCheckAndTheSaveSavesNothing) {
  const std::string before = t.Read("p.wfp");
  StopToken interrupt;
  cli::CheckRun run;
  run.stop = &interrupt;
  ASSERT_TRUE(cli::RunCheck(project_, {}, ctx_, run));
  ASSERT_TRUE(run.result.completed);
  // Requested only after a completed check, so AcceptCheck is the one that must see the token and
  // refuse to save.
  interrupt.Request();
  EXPECT_FALSE(cli::AcceptCheck(run, ctx_));
  EXPECT_EQ(ctx_.exit_code, cli::ExitStatus::Stopped);
  EXPECT_EQ(t.Read("p.wfp"), before);
}

TEST_F(CliStop, WithoutCtrlCTheCheckIsAccepted) {
  // The same token, never requested: this shows the check and the save both go through when
  // nothing stops them.
  StopToken interrupt;
  cli::CheckRun run;
  run.stop = &interrupt;
  ASSERT_TRUE(cli::RunCheck(project_, {}, ctx_, run));
  EXPECT_EQ(run.state.counts.New, 1);
  EXPECT_TRUE(cli::AcceptCheck(run, ctx_));
  EXPECT_NE(t.Read("p.wfp").find("new.txt"), std::string::npos);
}

}  // namespace
}  // namespace bw
