// Watching a project while the program runs: the watcher's events are collected until the folder
// has been quiet for a moment, then only the changed paths are checked (CheckPaths). When the
// events no longer tell everything (the host dropped some, its limit of watched folders was
// reached, the folder itself went) the whole folder is checked instead, and the user is told
// once why and what to do.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/change_watcher.h"
#include "project/check_engine.h"
#include "project/partial_check.h"
#include "project/project_state.h"

namespace bw {

// Why a full check replaced the partial one; the worse trouble wins when several came at once.
enum class WatchTrouble { None, Overflow, LimitReached, Vanished };

// What to tell the user about a trouble ("TXT_WATCH_..." texts); empty for None.
std::string WatchTroubleText(WatchTrouble trouble);

// Collects the events of a watcher until nothing more came for `quiet`: a file written in several
// steps, or many files copied in at once, is checked once, after the last step.
class ChangeBatcher {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ChangeBatcher(std::chrono::milliseconds quiet) : quiet_(quiet) {}

  void Add(const ChangeBatch& batch, Clock::time_point now);
  bool Pending() const { return !paths_.empty() || trouble_ != WatchTrouble::None; }
  // How long until the collected changes are due (zero when they are), nullopt when none wait.
  std::optional<std::chrono::milliseconds> DueIn(Clock::time_point now) const;

  struct Due {
    std::vector<std::string> paths;  // each once, in the order first reported
    WatchTrouble trouble = WatchTrouble::None;
  };
  // Hands over what was collected and starts afresh.
  Due Take();

 private:
  std::chrono::milliseconds quiet_;
  Clock::time_point last_{};
  std::vector<std::string> paths_;
  std::unordered_set<std::string> seen_;
  WatchTrouble trouble_ = WatchTrouble::None;
};

// What a watch tells whoever runs it. Every member has an empty default.
class WatchListener {
 public:
  virtual ~WatchListener() = default;
  virtual void PathsChecked(const PartialCheckResult& /*result*/) {}
  // A full check replaced the partial one because of `trouble`.
  virtual void FullyChecked(const CheckResult& /*result*/, WatchTrouble /*trouble*/) {}
  // Said once per kind of trouble and watch: `text` is WatchTroubleText.
  virtual void Told(WatchTrouble /*trouble*/, const std::string& /*text*/) {}
  // After every completed check, partial or full (to synchronise, say).
  virtual void AfterCheck(ProjectState& /*state*/) {}
  // Just before a check changes `state`: whoever shows its records lets go of them.
  virtual void BeforeChange(ProjectState& /*state*/) {}
  // Runs the full check, by default at once on this thread; a window runs it as a task of its own
  // with its progress pane. `settings` are those to check with.
  virtual CheckResult FullCheck(ProjectState& state, const CheckSettings& settings,
                                const CheckEnvironment& env) {
    return CheckSync(state, settings, env);
  }
};

struct WatchOptions {
  std::chrono::milliseconds quiet{1000};
};

// Why RunWatch returned.
enum class WatchEnd { Stopped, Vanished };

// Checks what `watcher` (already started on the project's folder) reports until env.stop is
// requested (then wake the watcher) or the watched folder goes. `state` must hold a completed
// check's result. A limit already reached when watching started is told before the first wait.
WatchEnd RunWatch(ChangeWatcher& watcher, ProjectState& state, const CheckSettings& settings,
                  const CheckEnvironment& env, WatchListener& listener, WatchOptions options = {});

// One step of RunWatch for a caller with its own event loop (the window): checks what `due`
// holds, tells `listener`, and returns true when the watched folder went. `told` keeps which
// troubles were already told. While `state` holds no completed check's result (a list as
// loaded), the first change checks the whole folder, with nothing to tell.
bool CheckDueChanges(const ChangeBatcher::Due& due, ProjectState& state,
                     const CheckSettings& settings, const CheckEnvironment& env,
                     WatchListener& listener, std::unordered_set<int>& told);

}  // namespace bw
