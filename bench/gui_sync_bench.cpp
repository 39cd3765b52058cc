// The desktop program's memory over a whole synchronisation by hand, on Qt's offscreen platform:
// open a project, scan its folder, plan the run as the synchronisation dialog does, then
// synchronise into the project's target folder. Prints the process's peak resident memory after
// each step (the peak only grows), for comparison with `brindlewick-cli sync` of the same project.
//   QT_QPA_PLATFORM=offscreen gui_sync_bench PROJECT.wfp
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>

#include "offscreen_window.h"
#include "platform/document_opener.h"
#include "platform/prompter.h"
#include "storage/app_settings.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"

namespace {

long PeakKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs `work` as bench::Timed does and prints its time and the peak so far.
template <typename Work>
void Measure(const char* name, Work work) {
  const double seconds = bench::Timed(work);
  std::printf("%-8s %7.2f s  peak %8ld KB\n", name, seconds, PeakKb());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_sync_bench PROJECT.wfp\n");
    return 2;
  }
  const std::string project = argv[1];
  QTemporaryDir dir;
  bw::SettingsStore settings(dir.filePath("setting.ini").toStdString(), bw::RealFileSystem());
  bw::AppSettingsRecord record = settings.Defaults();
  record.LOGGING = false;  // the command line's sync writes no report either
  settings.SaveSettings(record);
  settings.LoadSettings();
  bench::PrintingPrompter prompter;
  bw::NullDocumentOpener opener;
  bw::FrmMainForm main(settings, prompter, opener);
  main.resize(1200, 800);
  main.show();
  QApplication::processEvents();
  std::printf("%-8s %7s    peak %8ld KB\n", "start", "", PeakKb());

  bool opened = false;
  Measure("open", [&] { opened = main.OpenProject(project); });
  if (!opened || !main.ActiveContents()) return 2;
  bw::FrmContents& contents = *main.ActiveContents();
  Measure("scan", [&] { contents.RunSync(false); });
  if (!contents.LastCheck().completed) return 2;
  Measure("preview", [&] {
    const bw::ProjectState& state = contents.State();
    const auto preview = contents.PreviewSync(state.record.Rules, state.record.TargetPath);
    if (!preview) std::fprintf(stderr, "no preview\n");
  });
  Measure("sync", [&] { contents.StartSync(false); });
  const bw::SyncResult& result = contents.LastSync();
  std::printf("copied %lld, failed %lld\n", static_cast<long long>(result.copied),
              static_cast<long long>(result.failed));
  main.close();
  return result.completed ? 0 : 1;
}
