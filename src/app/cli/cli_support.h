// What several subcommands share: the settings file in use, messages and questions on the
// terminal, a progress line, Ctrl+C as the stop request, and opening a project file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

#include "app/cli/cli_context.h"
#include "platform/problem.h"
#include "platform/progress_meter.h"
#include "platform/progress_sink.h"
#include "platform/prompter.h"
#include "platform/stop_token.h"
#include "project/project_file.h"
#include "storage/app_settings.h"

namespace bw::cli {

// The settings file named by --settings, or the program's own. A relative --settings path is
// taken from the current folder, so LOGPATH's default names a real folder rather than "./".
std::string SettingsPath(const CliContext& ctx);

// Why the settings file just loaded into `store` gives the defaults instead of its values (the
// path first): "" when it was read, or there is none.
std::string SettingsFileProblem(const SettingsStore& store);

// The settings in force for a run: the file's, or the defaults when there is none. A file that is
// damaged or cannot be read gives the defaults too, with one warning line on standard error; it
// is left as it is (a run never writes the settings file).
AppSettingsRecord SettingsInForce(const CliContext& ctx);

// Reports an error that ends the subcommand: the message on standard error, exit status 2.
void Fail(CliContext& ctx, const std::string& message);

// A path given on the command line, made absolute from the current folder and normalised.
std::string AbsolutePath(const std::string& path);

// Prints the message or the question on standard error. A question is asked on the terminal
// when there is one; `assume_yes` answers Yes; otherwise (no terminal) the answer is No, so an
// unattended run never agrees to overwrite or delete.
class TerminalPrompter : public Prompter {
 public:
  TerminalPrompter(std::ostream& err, bool assume_yes = false) : err_(err), yes_(assume_yes) {}
  MessageAnswer Show(const std::string& prompt, const std::string& title, MessageButtons buttons,
                     MessageIcon icon) override;

 private:
  std::ostream& err_;
  bool yes_;
};

// The text of the progress line: the stage, then files done of the total, bytes done of the
// total, rate and time left as far as they are known; before the totals, the stage's count.
std::string ProgressLineText(const std::string& task, int64_t value, int64_t max,
                             const ProgressMeter& meter);

// A one-line progress display on standard error (stage, files, bytes, rate, time left), drawn
// only when standard error is a terminal, at most ten times a second.
class TerminalProgress : public ProgressSink {
 public:
  TerminalProgress();
  ~TerminalProgress() override;
  void AddTask(const std::string& key) override;
  void SetMax(int64_t max) override;
  void SetValue(int64_t value) override;
  void SetTotals(int64_t files, int64_t bytes) override;
  void SetDone(int64_t files, int64_t bytes) override;
  // Clears the line before other output goes to the terminal.
  void Finish();

 private:
  void Draw(bool force);
  bool enabled_;
  std::mutex mutex_;
  std::string task_;
  int64_t max_ = 0;
  int64_t value_ = 0;
  ProgressMeter meter_;
  std::chrono::steady_clock::time_point last_draw_{};
  bool drawn_ = false;
};

// Turns Ctrl+C (SIGINT) and SIGTERM into a stop request for the rest of the process, and returns
// that request: the token every run of the command line is given.
StopToken& StopOnInterrupt();

// The request StopOnInterrupt turns Ctrl+C into, without taking the signals over: until a command
// does, Ctrl+C ends the program as usual.
const StopToken& InterruptRequest();

// Requests what Ctrl+C requests and wakes a wait as it does (see WakeOnInterrupt): for a run that
// must end because nobody reads what it prints.
void StopAsOnInterrupt();

// From now on Ctrl+C and SIGTERM also write an 8-byte count to `fd` (an eventfd a wait blocks
// on), so a run waiting for events ends at once; -1 ends that.
void WakeOnInterrupt(int fd);

// The command line has no file dialog: a project file is always named.
class CliProjectHost : public ProjectFileHost {
 public:
  std::string ChooseProjectFile(bool) override { return {}; }
};

// Prints a problem with the text the window shows for it (its path and reason escaped as names
// are), as an error on standard error.
void PrintProblem(CliContext& ctx, const Problem& problem);

// PrintProblem for a problem that ends the subcommand: exit status 2.
void Fail(CliContext& ctx, const Problem& problem);

// Reads the project file named on the command line from ctx.fs. False, with the problem reported
// (exit status 2), when it cannot be opened or is not a valid project.
bool ReadNamedProject(const std::string& project, CliContext& ctx, LoadedProject& loaded);

}  // namespace bw::cli
