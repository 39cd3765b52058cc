// The document window of one open project: the file list with its filters and search, the counts
// in the main window's status panes, the check run as a task, and the automatic check timer.
#pragma once

#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "platform/change_watcher.h"
#include "platform/stop_token.h"
#include "project/check_engine.h"
#include "project/project_state.h"
#include "project/watch_session.h"
#include "sync/sync_preview.h"
#include "sync/sync_result.h"
#include "ui/file_list_model.h"
#include "ui/file_list_view.h"
#include "ui/frm_progress.h"
#include "ui/list_search.h"

class QSocketNotifier;

namespace bw {

class QtProgressSink;

class FrmMainForm;
class ListFilterLine;

class FrmContents : public QWidget {
  Q_OBJECT

 public:
  FrmContents(FrmMainForm& main, QWidget* parent = nullptr);
  ~FrmContents() override;

  void Initialise(const QString& caption, const QString& dock_key, int window_id);
  int WindowID() const { return window_id_; }
  const QString& DockKey() const { return dock_key_; }

  ProjectState& State() { return state_; }
  const ProjectState& State() const { return state_; }

  // Starts a check as a task after making sure the folder and the file types are usable. Returns
  // when the task has ended. `unattended` (the automatic check): nobody is asked to read what the
  // check could not read; LastCheck() keeps it.
  void RunSync(bool unattended = false);
  // Brings the target folder in step with the project's rules as a task (the synchronisation
  // dialog and the automatic check call it). `unattended`: nobody watches, so a check that found
  // the watched folder empty deletes nothing. `left_out`: source paths whose actions the user
  // unticked in the dialog, for this run only. Returns when the task has ended.
  void StartSync(bool unattended = false, std::set<std::string> left_out = {});
  // What a synchronisation into `target` (the project's target folder when not given) under
  // `rules` would do with the last check's result: the refusal, or the plan the run would start
  // from; nothing when no check has run since the project was opened.
  std::optional<SyncPlanPreview> PreviewSync(
      const SyncRules& rules, const std::optional<std::string>& target = std::nullopt,
      const StopToken* stop = nullptr) const;
  // The same for `state`, which may be a copy: nothing of a window is read, so a worker can
  // plan while the window goes on (as long as nobody changes `state` meanwhile).
  static std::optional<SyncPlanPreview> PreviewSync(const ProjectState& state, FileSystem& fs,
                                                    const SyncRules& rules,
                                                    const std::optional<std::string>& target,
                                                    const StopToken* stop = nullptr);
  // Asks the running task to stop (the pane's Cancel, the Stop command).
  void StopSync();
  // The stop request of this window's tasks: the window owns it, resets it before each task and
  // hands it to the engine, which only reads it.
  StopToken& StopRequested() { return stop_; }
  // Takes the parsed list as the baseline and lists every stored file as unchanged.
  void AddLoadedFiles(FileCollection&& files);
  // Writes the project (asking for a file when it has none or `save_as`); with `accept` the
  // results become the new baseline. False when nothing was written.
  bool Save(bool accept = true, bool save_as = false);
  void ClearAll(bool all);
  void countItems();
  void RefreshForm(bool recount);
  void showFilter(FileView view);
  FileView getFilter() const { return state_.CurrentView; }
  void Selectitem(const std::string& key);
  std::string getStatString() const { return state_.getStatString(); }
  // Step to the next (previous) row whose field holds the search bar's text, going round at the
  // ends of the list, and let the bar tell what came of it, in the bar: nobody is asked. The
  // focus stays where it was, so Enter in the box steps again. An empty box opens the bar.
  void FindNext();
  void FindPrevious();
  // Selects the hit of `query` after (before) the selected row, or the last hit when no row is
  // selected; a query other than the last one starts at the first (last) row.
  SearchOutcome Search(const SearchQuery& query, bool backward);
  // Lists only the rows that match `query`, or every row of the view without one; the duplicates
  // view keeps the header of each group with a hit. The selected row stays selected if listed.
  void ShowOnlyHits(std::optional<SearchQuery> query);
  const std::optional<SearchQuery>& HitsFilter() const { return hits_only_; }
  void AutomaticChecker(bool on);
  // One second of the automatic check timer.
  void Tick();

  // Watches the project's folder while its WATCH option is on, and stops otherwise: called when
  // the project was opened or its settings changed. Changes are checked after a quiet moment,
  // path by path once a check has run (the first one checks everything).
  void UpdateWatching();
  bool Watching() const { return watcher_ != nullptr; }
  // Tests: the watcher to use instead of the host's, and the quiet moment.
  void SetWatcherFactory(std::function<std::unique_ptr<ChangeWatcher>()> make) {
    make_watcher_ = std::move(make);
  }
  void SetWatchQuiet(std::chrono::milliseconds quiet) { watch_quiet_ = quiet; }
  // Takes what the watcher has to report without waiting (its descriptor said so, or a test
  // pushed events), and schedules the check for after the quiet moment.
  void TakeWatchEvents();
  ChangeWatcher* Watcher() const { return watcher_.get(); }

  FileListView* List() const { return list_; }
  FileListModel* Model() const { return model_; }
  // The line above the list: the filter, its count, the folder the list is limited to.
  ListFilterLine* FilterLine() const { return filter_line_; }
  // Current (0-based) row, -1 when none is selected.
  int SelectedRow() const;
  // The progress pane of the running task; null when none runs.
  Frm_Progress* ProgressForm() const { return progress_; }
  // Lets a running task go on out of sight: the pane goes away and the main window is minimised.
  void MinimizeDuringRun();
  // The outcome of the last check task.
  const CheckResult& LastCheck() const { return last_check_; }
  // The outcome of the last synchronisation task.
  const SyncResult& LastSync() const { return last_sync_; }

 signals:
  // A task started (true) or ended (false): sent once its outcome has been told.
  void taskRunning(bool running);

 private:
  void LaunchRun(TaskKind kind);
  void RunCheckTask(Frm_Progress& progress);
  void RunSyncTask(Frm_Progress& progress);
  // Tells the user what a synchronisation refused, withheld, skipped or failed.
  void ShowSyncOutcome(const SyncResult& result, bool minimised);
  // What the last check could not read, its report's problem, or why it could not run.
  void TellCheckOutcome();
  // Forwards the engine's progress of a task to the pane and the status bar.
  void Connect(QtProgressSink& sink, Frm_Progress& progress);
  void ApplyNameRule();
  // The filter line and the empty list's words after the rows changed.
  void UpdateListLine();
  void StopWatching();
  // The quiet moment is over: checks what changed, unless a task runs (then after it).
  void CheckWatchedChanges();
  void Find(bool backward);
  void SelectOnly(int row);

  FrmMainForm& main_;
  ProjectState state_;
  FileListModel* model_;
  FileListView* list_;
  ListFilterLine* filter_line_;
  QString caption_;
  QString dock_key_;
  int window_id_ = 0;
  Frm_Progress* progress_ = nullptr;
  StopToken stop_;
  CheckResult last_check_;
  bool sync_minimised_ = false;  // the main window was minimised when the last sync started
  SyncResult last_sync_;
  bool sync_unattended_ = false;
  std::set<std::string> sync_left_out_;  // of the run being started
  bool check_unattended_ = false;
  // The settings the next check task runs with, instead of the settings file's (a full check
  // after watched changes shows no report).
  std::optional<CheckSettings> next_check_settings_;

  std::optional<SearchQuery> last_query_;
  int last_hit_ = -1;  // row of the last hit; -1 for none
  std::optional<SearchQuery> hits_only_;

  QTimer timer_;
  int elapsed_ = 0;
  int wait_ = 0;

  std::function<std::unique_ptr<ChangeWatcher>()> make_watcher_;
  std::unique_ptr<ChangeWatcher> watcher_;
  QSocketNotifier* watch_notifier_ = nullptr;
  std::string watched_path_;
  bool watched_subfolders_ = false;
  std::chrono::milliseconds watch_quiet_{1000};
  std::unique_ptr<ChangeBatcher> watch_batch_;
  QTimer watch_timer_;                  // single shot: the end of the quiet moment
  std::unordered_set<int> watch_told_;  // the troubles told while this project is open
};

}  // namespace bw
