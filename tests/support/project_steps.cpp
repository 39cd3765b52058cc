/*
 * Drives a project through a quiet check and a full acceptance, the steps tests chain between
 * runs.
 */
#include "support/project_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "project/check_engine.h"

namespace bw::test {

void CheckQuietly(ProjectState& state, FileSystem& fs) {
  CheckSettings settings;
  settings.report.logging = false;
  StopToken never;
  CheckEnvironment env(fs, never);
  env.threads = 1;
  ASSERT_TRUE(CheckSync(state, settings, env).completed);
}

void AcceptAll(ProjectState& state) {
  std::vector<AcceptedFile> accepted;
  for (const FileClass& f : state.WorkingFiles) {
    // A file that no longer exists is accepted as Deleted; any other keeps its current tag.
    accepted.push_back({f.FileName, f.DoExist, f.DoExist ? f.Tag : FileStatus::Deleted});
  }
  state.Accept(accepted);
  state.RebuildWorkingFromBaseline();
  state.ClassifyFiles(false);
}

}  // namespace bw::test
