/*
 * Turns watcher events into checks. ChangeBatcher gathers paths and the worst trouble, restarting
 * its quiet period on each batch that brings anything, and DueIn tells the loop how long to wait.
 * Take hands the collection to CheckDueChanges, which checks only those paths or falls back to the
 * listener's full check. RunWatch drives this until stop or until the folder vanishes, keeping one
 * told set so each kind of trouble is reported once.
 */
#include "project/watch_session.h"

#include <algorithm>

#include "text/lang_text.h"

namespace bw {

std::string WatchTroubleText(WatchTrouble trouble) {
  switch (trouble) {
    case WatchTrouble::Overflow:
      return LangText("TXT_WATCH_OVERFLOW");
    case WatchTrouble::LimitReached:
      return LangText("TXT_WATCH_LIMIT");
    case WatchTrouble::Vanished:
      return LangText("TXT_WATCH_VANISHED");
    case WatchTrouble::None:
      break;
  }
  return {};
}

void ChangeBatcher::Add(const ChangeBatch& batch, Clock::time_point now) {
  WatchTrouble trouble = WatchTrouble::None;
  // Within a batch the later, worse flag overwrites; std::max over the enum's order keeps the
  // worst across batches, so Overflow then Vanished leaves Vanished.
  if (batch.overflow) trouble = WatchTrouble::Overflow;
  if (batch.limit_reached) trouble = WatchTrouble::LimitReached;
  if (batch.vanished) trouble = WatchTrouble::Vanished;
  trouble_ = std::max(trouble_, trouble);
  for (const ChangeEvent& event : batch.events) {
    if (seen_.insert(event.path).second) paths_.push_back(event.path);
  }
  // An empty batch, such as a timed-out wait, leaves the quiet period running, so what was
  // collected still comes due.
  if (!batch.events.empty() || trouble != WatchTrouble::None) last_ = now;
}

std::optional<std::chrono::milliseconds> ChangeBatcher::DueIn(Clock::time_point now) const {
  if (!Pending()) return std::nullopt;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
  return waited >= quiet_ ? std::chrono::milliseconds(0) : quiet_ - waited;
}

ChangeBatcher::Due ChangeBatcher::Take() {
  Due due{std::move(paths_), trouble_};
  // The moved-from vector is cleared so the next collection starts empty.
  paths_.clear();
  seen_.clear();
  trouble_ = WatchTrouble::None;
  return due;
}

bool CheckDueChanges(const ChangeBatcher::Due& due, ProjectState& state,
                     const CheckSettings& settings, const CheckEnvironment& env,
                     WatchListener& listener, std::unordered_set<int>& told) {
  if (due.trouble == WatchTrouble::None && state.WorkingFromCheck) {
    if (due.paths.empty()) return false;
    listener.BeforeChange(state);
    PartialCheckResult result = CheckPaths(state, due.paths, settings, env);
    if (result.completed) {
      listener.PathsChecked(result);
      listener.AfterCheck(state);
      return false;
    }
    // A stopped partial check ends here; only one that neither completed nor stopped falls
    // through.
    if (result.stopped) return false;
    // The folder could not be opened: the full check below says why.
  }
  WatchTrouble trouble = due.trouble;
  // Getting here without trouble after a completed check means the partial check could not open
  // the folder, so it counts as vanished; a list as loaded stays None and tells nothing.
  if (trouble == WatchTrouble::None && state.WorkingFromCheck) trouble = WatchTrouble::Vanished;
  if (trouble != WatchTrouble::None && told.insert(static_cast<int>(trouble)).second) {
    listener.Told(trouble, WatchTroubleText(trouble));
  }
  CheckSettings full = settings;
  full.report.show_log = false;  // nobody asked for this check
  listener.BeforeChange(state);
  CheckResult result = listener.FullCheck(state, full, env);
  listener.FullyChecked(result, trouble);
  if (result.completed) listener.AfterCheck(state);
  // Only a vanished folder ends the watch, after its full check has run.
  return trouble == WatchTrouble::Vanished;
}

WatchEnd RunWatch(ChangeWatcher& watcher, ProjectState& state, const CheckSettings& settings,
                  const CheckEnvironment& env, WatchListener& listener, WatchOptions options) {
  ChangeBatcher batcher(options.quiet);
  std::unordered_set<int> told;
  if (watcher.LimitReached()) {
    told.insert(static_cast<int>(WatchTrouble::LimitReached));
    listener.Told(WatchTrouble::LimitReached, WatchTroubleText(WatchTrouble::LimitReached));
  }
  while (!env.stop.Requested()) {
    const auto due_in = batcher.DueIn(ChangeBatcher::Clock::now());
    const ChangeBatch batch = watcher.Wait(due_in ? *due_in : std::chrono::milliseconds(-1));
    // A stop that woke the wait must not start a check.
    if (env.stop.Requested()) break;
    batcher.Add(batch, ChangeBatcher::Clock::now());
    const auto now_due = batcher.DueIn(ChangeBatcher::Clock::now());
    if (!now_due || now_due->count() > 0) continue;
    if (CheckDueChanges(batcher.Take(), state, settings, env, listener, told)) {
      return WatchEnd::Vanished;
    }
  }
  return WatchEnd::Stopped;
}

}  // namespace bw
