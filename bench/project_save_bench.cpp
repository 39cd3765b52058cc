// Opening and saving a project of many stored files through the engine: times the parse, the
// save (with every record examined, as after a check) and reports the peak memory.
//   project_save_bench PROJECT.wfp
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "project/project_file.h"
#include "project/project_state.h"

namespace {

class BenchHost : public bw::ProjectFileHost {
 public:
  std::string ChooseProjectFile(bool) override { return {}; }
};

// False, with the problem on standard error, when the open or the save did not happen.
bool Done(const bw::ProjectFileOutcome& outcome) {
  if (!outcome.done()) {
    std::fprintf(stderr, "%s: %s\n", outcome.problem.path.c_str(), outcome.problem.reason.c_str());
  }
  return outcome.done();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: project_save_bench PROJECT.wfp\n");
    return 2;
  }
  BenchHost host;
  auto t0 = std::chrono::steady_clock::now();
  bw::LoadedProject loaded;
  if (!Done(bw::ReadProjectFile(argv[1], host, bw::RealFileSystem(), loaded))) return 2;
  const double open_s = Seconds(t0);
  const size_t count = loaded.files.Count();
  size_t path_bytes = 0;
  for (const bw::FileClass& f : loaded.files) path_bytes += f.FileName.size();

  bw::ProjectState state(loaded.files.policy());
  state.record = loaded.record;
  state.SetBaseline(std::move(loaded.files));
  state.RebuildWorkingFromBaseline();
  for (bw::FileClass& f : state.WorkingFiles.Edit()) {  // as a completed check leaves them
    f.IsDirty = true;
    f.DoExist = true;
    f.Tag = bw::FileStatus::Unchanged;
  }
  state.record.ProjectFile = std::string(argv[1]) + ".saved";
  auto t1 = std::chrono::steady_clock::now();
  std::vector<bw::AcceptedFile> accepted;
  if (!Done(bw::SaveFileList(state.record, state.WorkingFiles.Edit(), host, accepted,
                             {.fs = bw::RealFileSystem()}))) {
    return 2;
  }
  const double save_s = Seconds(t1);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
  std::printf(
      "files %zu  open %.2f s  save %.2f s  peak %.0f MB  (%.0f bytes per file beyond "
      "the path text, baseline and working list together)\n",
      count, open_s, save_s, peak / 1e6,
      (peak - static_cast<double>(path_bytes) * 2) / static_cast<double>(count));
  return 0;
}
