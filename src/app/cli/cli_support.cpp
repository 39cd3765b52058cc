/*
 * Shared plumbing for the subcommands. It covers error lines that set exit status 2, settings that
 * fall back to the defaults without ever being written, absolute paths, questions asked on the
 * terminal, a throttled progress line, and turning Ctrl+C and SIGTERM into a stop request. The
 * signal handler sets one process-wide StopToken and, when a wake descriptor is registered, writes
 * to it so a blocked wait returns. StopOnInterrupt installs that handler, while InterruptRequest
 * only exposes the token. Every TerminalProgress update and Finish takes one mutex, so updates and
 * the clearing of the line never interleave.
 */
#include "app/cli/cli_support.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/cli/name_text.h"
#include "platform/settings_location.h"
#include "project/size_text.h"
#include "text/lang_text.h"
#include "text/problem_text.h"

namespace bw::cli {

void Fail(CliContext& ctx, const std::string& message) {
  *ctx.err << "brindlewick-cli: " << message << '\n';
  ctx.exit_code = ExitStatus::Error;
}

void PrintProblem(CliContext& ctx, const Problem& problem) {
  // The path and the reason may hold any byte a name can; the message's own text is the table's.
  Problem shown = problem;
  shown.path = EscapedName(problem.path);
  shown.reason = EscapedName(problem.reason);
  *ctx.err << "brindlewick-cli: error: " << ProblemText(shown) << '\n';
}

void Fail(CliContext& ctx, const Problem& problem) {
  PrintProblem(ctx, problem);
  ctx.exit_code = ExitStatus::Error;
}

bool ReadNamedProject(const std::string& project, CliContext& ctx, LoadedProject& loaded) {
  CliProjectHost host;
  // A relative project name is resolved against the current folder before it is read.
  const ProjectFileOutcome outcome = ReadProjectFile(AbsolutePath(project), host, *ctx.fs, loaded);
  if (!outcome.done()) Fail(ctx, outcome.problem);
  return outcome.done();
}

std::string SettingsFileProblem(const SettingsStore& store) {
  const std::string& path = store.SettingsFilePath();
  // NotLoaded, Read and Missing all give "", so a missing settings file silently means the
  // defaults.
  switch (store.FileState()) {
    case SettingsFileState::Unreadable:
      return path + ": the settings file cannot be read (" + store.FileProblem() + ")";
    case SettingsFileState::Damaged:
      // Shifting by 20 divides by 1,048,576, so the limit is shown in whole megabytes, rounded
      // down.
      return path + ": does not hold settings (it is damaged, empty, larger than " +
             std::to_string(kMaxSettingsFileBytes >> 20) + " MB, or not a settings file)";
    case SettingsFileState::NotLoaded:
    case SettingsFileState::Read:
    case SettingsFileState::Missing:
      break;
  }
  return {};
}

AppSettingsRecord SettingsInForce(const CliContext& ctx) {
  // The store is built for this call only, and LoadSettings is the only thing asked of it; nothing
  // here saves.
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  const AppSettingsRecord settings = store.LoadSettings();
  const std::string problem = SettingsFileProblem(store);
  if (!problem.empty()) {
    *ctx.err << "brindlewick-cli: warning: " << problem
             << "; the default settings are used, and the file is left as it is\n";
  }
  return settings;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  // If absolute() fails, the path comes back as given. lexically_normal only rewrites the text and
  // follows no links: "/a/./b/../c" becomes "/a/c".
  return ec ? path : absolute.lexically_normal().string();
}

std::string SettingsPath(const CliContext& ctx) {
  return ctx.settings_file.empty() ? DefaultSettingsFilePath(*ctx.fs)
                                   : AbsolutePath(ctx.settings_file);
}

MessageAnswer TerminalPrompter::Show(const std::string& prompt, const std::string& title,
                                     MessageButtons buttons, MessageIcon icon) {
  // A Critical icon adds "error: " to the line. An Ok-only message needs no answer, so it returns
  // Ok without reading input.
  const char* kind = icon == MessageIcon::Critical ? "error: " : "";
  if (buttons == MessageButtons::Ok) {
    err_ << "brindlewick-cli: " << kind << prompt << '\n';
    return MessageAnswer::Ok;
  }
  struct Choice {
    const char* word;  // what the user types (its first letter also counts)
    MessageAnswer answer;
  };
  // YesNo offers yes/no, YesAllNoAllCancel offers yes/all/no/skip/cancel, and any other button set
  // offers yes/no/cancel.
  std::vector<Choice> choices = {{"yes", MessageAnswer::Yes}, {"no", MessageAnswer::No}};
  if (buttons == MessageButtons::YesAllNoAllCancel) {
    choices.insert(choices.begin() + 1, {"all", MessageAnswer::YesToAll});
    choices.push_back({"skip", MessageAnswer::NoToAll});  // no to all
  }
  if (buttons != MessageButtons::YesNo) choices.push_back({"cancel", MessageAnswer::Cancel});
  std::string letters;
  // The bracket lists the first letters, e.g. "y/a/n/s/c"; these are distinct in every set, so a
  // single letter is unambiguous.
  for (const Choice& c : choices) letters += std::string(letters.empty() ? "" : "/") + c.word[0];
  err_ << (title.empty() ? "" : title + ": ") << prompt << " [" << letters << "] ";
  // --yes answers plain Yes (never YesToAll) before the terminal is consulted.
  if (yes_) {
    err_ << "y (--yes)\n";
    return MessageAnswer::Yes;
  }
  // With no terminal on standard input the answer is No, even where Cancel is offered.
  if (!isatty(STDIN_FILENO)) {
    err_ << "n (no terminal to ask)\n";
    return MessageAnswer::No;
  }
  err_.flush();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string lower;
    for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Choice& c : choices) {
      // The input is lower-cased first, so "YES", "Yes" and "y" all choose yes.
      if (lower == c.word || (lower.size() == 1 && lower[0] == c.word[0])) return c.answer;
    }
    err_ << "Please answer";
    // The hint reads " y or n" for two choices and " y, a, n, s or c" for five.
    for (size_t i = 0; i < choices.size(); ++i) {
      err_ << (i == 0 ? " " : i + 1 == choices.size() ? " or " : ", ") << choices[i].word[0];
    }
    err_ << ": ";
    err_.flush();
  }
  // End of input: nobody is left to agree.
  return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
}

std::string ProgressLineText(const std::string& task, int64_t value, int64_t max,
                             const ProgressMeter& meter) {
  std::string line = task;
  // With totals known, the bytes appear only when the byte total is above zero. Without totals, a
  // known max gives e.g. "12/40 files", and a max of 0 gives just "12 files".
  if (meter.HasTotals()) {
    line += "  " + std::to_string(meter.FilesDone()) + " of " + std::to_string(meter.FilesTotal()) +
            " files";
    if (meter.BytesTotal() > 0)
      line += "  " + SizeText(meter.BytesDone()) + " of " + SizeText(meter.BytesTotal());
    if (auto rate = meter.BytesPerSecond())
      line += "  " + SizeText(static_cast<int64_t>(*rate)) + "/s";
    if (auto left = meter.SecondsLeft()) line += "  " + DurationText(*left) + " left";
  } else if (max > 0) {
    line += "  " + std::to_string(value) + "/" + std::to_string(max) + " files";
  } else {
    line += "  " + std::to_string(value) + " files";
  }
  return line;
}

// Decided once: when standard error is not a terminal, Draw returns at once, nothing is drawn, and
// Finish prints nothing.
TerminalProgress::TerminalProgress() : enabled_(isatty(STDERR_FILENO) != 0) {}

TerminalProgress::~TerminalProgress() {
  Finish();
}

void TerminalProgress::AddTask(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new stage resets its count, max and meter, and draws at once so the stage name shows
  // immediately.
  task_ = LangText(key);
  value_ = 0;
  max_ = 0;
  meter_.Reset();
  Draw(true);
}

void TerminalProgress::SetMax(int64_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  // No redraw here; the new max shows at the next draw.
  max_ = max;
}

void TerminalProgress::SetValue(int64_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  value_ = value;
  Draw(false);
}

void TerminalProgress::SetTotals(int64_t files, int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  meter_.SetTotals(std::chrono::steady_clock::now(), files, bytes);
  Draw(true);
}

void TerminalProgress::SetDone(int64_t files, int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  meter_.SetDone(std::chrono::steady_clock::now(), files, bytes);
  Draw(false);
}

void TerminalProgress::Draw(bool force) {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  // Unforced draws within 100 ms of the last one are dropped, which keeps it to at most ten a
  // second; a new stage or new totals always draw.
  if (!force && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  // "\r" returns to the line's start and "\033[K" erases to its end, so a shorter line leaves
  // nothing of a longer one.
  const std::string line = "\r\033[K" + ProgressLineText(task_, value_, max_, meter_);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void TerminalProgress::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a drawn line is cleared, so the explicit Finish and the destructor's together write the
  // clearing sequence at most once.
  if (drawn_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }
}

namespace {

StopToken g_interrupt;  // a lock-free atomic: safe to set from a signal handler
// -1 means no wake descriptor is registered.
std::atomic<int> g_wake_fd{-1};

void OnInterrupt(int) {
  g_interrupt.Request();
  // write() is safe in a signal handler; it ends a wait blocked in another thread too.
  const int fd = g_wake_fd.load();
  if (fd >= 0) {
    // An eventfd takes an 8-byte count; adding 1 wakes its reader. The result of the write is
    // ignored.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
  }
}

}  // namespace

const StopToken& InterruptRequest() {
  return g_interrupt;
}

void StopAsOnInterrupt() {
  // The handler is called directly; it does not read the signal number 0 it is given.
  OnInterrupt(0);
}

void WakeOnInterrupt(int fd) {
  g_wake_fd.store(fd);
}

StopToken& StopOnInterrupt() {
  // With sa_flags left zero the handler stays installed, so a second Ctrl+C sets the request again
  // instead of ending the process.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return g_interrupt;
}

}  // namespace bw::cli
