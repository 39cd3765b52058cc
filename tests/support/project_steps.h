// Test steps on a project, taken the way the programs take them.
#pragma once

#include "platform/file_system.h"
#include "project/project_state.h"

namespace bw::test {

// A check on one thread that writes no report; the test fails unless it completes.
void CheckQuietly(ProjectState& state, FileSystem& fs = RealFileSystem());

// Takes the last check's result as the baseline, as saving with acceptance does, and lists the
// project anew from it.
void AcceptAll(ProjectState& state);

}  // namespace bw::test
