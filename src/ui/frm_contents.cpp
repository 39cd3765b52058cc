#include "ui/frm_contents.h"

#include <QApplication>
#include <QHeaderView>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <utility>

#include "platform/make_path.h"
#include "platform/path_text.h"
#include "project/file_fingerprint.h"
#include "project/watch_session.h"
#include "sync/sync_plan.h"
#include "sync/sync_tasks.h"
#include "text/lang_text.h"
#include "text/problem_text.h"
#include "ui/frm_main_form.h"
#include "ui/list_filter_line.h"
#include "ui/qt_path.h"
#include "ui/qt_progress_sink.h"
#include "ui/search_bar.h"
#include "ui/task_runner.h"
#include "ui/tray_controller.h"

namespace bw {
namespace {

// `result` without the actions the user unticked in the synchronisation dialog: no news to them.
SyncResult WithoutLeftOut(const SyncResult& result) {
  SyncResult shown = result;
  const size_t gone = shown.actions.EraseIf([](const SyncLogEntry& entry) {
    return entry.outcome == SyncOutcome::Skipped && entry.reason == kLeftOutReason;
  });
  shown.skipped -= static_cast<int64_t>(gone);
  return shown;
}

// The rows of `rows` that match `query`.
std::vector<const FileClass*> KeepHits(std::vector<const FileClass*> rows, const SearchQuery& query,
                                       const FileListModel& model) {
  std::erase_if(rows, [&](const FileClass* file) {
    return !SearchMatches(query, model.DisplayNameOf(file->FileName), file);
  });
  return rows;
}

// The file rows that match `query`, each group's header before its first hit.
std::vector<ProjectState::DuplicateRow> KeepHits(
    const std::vector<ProjectState::DuplicateRow>& rows, const SearchQuery& query,
    const FileListModel& model) {
  std::vector<ProjectState::DuplicateRow> kept;
  std::optional<ProjectState::DuplicateRow> header;
  for (const ProjectState::DuplicateRow& row : rows) {
    if (row.group) {
      header = row;
    } else if (SearchMatches(query, model.DisplayNameOf(row.path), row.file)) {
      if (header) kept.push_back(*std::exchange(header, std::nullopt));
      kept.push_back(row);
    }
  }
  return kept;
}

}  // namespace

FrmContents::FrmContents(FrmMainForm& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName("FrmContents");
  model_ = new FileListModel(this);
  list_ = new FileListView(*model_, this);
  list_->setObjectName("ListView1");
  list_->SetOpener(&main_.opener());
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the next control instead of walking its cells.
  list_->setTabKeyNavigation(false);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->setAlternatingRowColors(false);
  list_->verticalHeader()->hide();
  // Fixed row heights and column widths: nothing is measured per row, whatever the row count.
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->horizontalHeader()->setHighlightSections(false);
  list_->setColumnWidth(FileListModel::kName, 420);
  list_->setColumnWidth(FileListModel::kSize, 90);
  list_->setColumnWidth(FileListModel::kDate, 140);
  list_->setColumnWidth(FileListModel::kStatus, 90);
  list_->setColumnWidth(FileListModel::kOldSize, 90);
  // Each old value beside its new one; the model keeps the columns' own numbers.
  QHeaderView* header = list_->horizontalHeader();
  header->moveSection(header->visualIndex(FileListModel::kStatus),
                      header->visualIndex(FileListModel::kSize));
  header->moveSection(header->visualIndex(FileListModel::kOldSize),
                      header->visualIndex(FileListModel::kSize) + 1);
  list_->setIconSize(QSize(12, 12));
  filter_line_ = new ListFilterLine(this);
  connect(list_, &FileListView::folderFilterChanged, this, [this] {
    UpdateListLine();
    countItems();
  });
  connect(filter_line_, &ListFilterLine::clearFolderRequested, this, [this] {
    const std::string key = SelectedRow() >= 0 ? model_->RowKey(SelectedRow()) : std::string();
    model_->SetFolderFilter({});
    if (!key.empty()) Selectitem(key);
    UpdateListLine();
    countItems();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(filter_line_);
  layout->addWidget(list_);

  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &FrmContents::Tick);
  watch_timer_.setSingleShot(true);
  connect(&watch_timer_, &QTimer::timeout, this, &FrmContents::CheckWatchedChanges);
}

FrmContents::~FrmContents() {
  StopWatching();
  model_->Clear();
  if (window_id_ > 0) Projects().Detach(static_cast<size_t>(window_id_));
}

void FrmContents::Initialise(const QString& caption, const QString& dock_key, int window_id) {
  caption_ = caption;
  dock_key_ = dock_key;
  window_id_ = window_id;
  // The dialogs opened over this window's id edit this window's own record.
  if (window_id_ > 0) Projects().Attach(static_cast<size_t>(window_id_), state_.record);
}

void FrmContents::ApplyNameRule() {
  model_->SetNameRule(state_.record.Path, main_.Settings().AppSettings().INCROOT);
}

void FrmContents::AddLoadedFiles(FileCollection&& files) {
  model_->Clear();
  state_ = ProjectState(files.policy());
  state_.AddLoadedFiles(std::move(files));
  state_.CurrentView = FileView::All;
}

void FrmContents::ClearAll(bool all) {
  state_.counts = FileCounts{};
  if (all) {
    model_->Clear();
    state_.WorkingFiles = FileCollection(state_.BaselineFiles.policy());
    state_.BaselineFiles = FileCollection(state_.BaselineFiles.policy());
  }
}

void FrmContents::countItems() {
  const FileCounts& c = state_.counts;
  main_.SetPaneText(std::to_string(c.Unchanged), "mNothing");
  main_.SetPaneText(std::to_string(c.Changed), "mChanged");
  main_.SetPaneText(std::to_string(c.New), "mAdded");
  main_.SetPaneText(std::to_string(c.Deleted), "mDeleted");
  // Files only: the header rows of the duplicates view name a group, not a file.
  main_.SetPaneText(std::to_string(model_->FileCount()), "mTotal");
  main_.SetPaneText(std::to_string(c.Duplicates), "mDublicates");
  const std::string& stamp = state_.record.LastRefresh;
  main_.SetPaneText(stamp.empty() ? LangText("TXT_NOT_RUNNED") : stamp.substr(0, stamp.find('-')),
                    "mDate");
}

void FrmContents::RefreshForm(bool recount) {
  if (recount) state_.counts.Unchanged = model_->rowCount();
  countItems();
}

void FrmContents::showFilter(FileView view) {
  ApplyNameRule();
  state_.CurrentView = view;
  // The groups keep the order the engine gives them.
  if (view == FileView::Duplicates) {
    std::vector<ProjectState::DuplicateRow> rows = state_.DuplicateRows();
    model_->SetDuplicateRows(hits_only_ ? KeepHits(rows, *hits_only_, *model_) : std::move(rows));
  } else {
    std::vector<const FileClass*> rows =
        state_.ClassifyFiles(main_.Settings().AppSettings().EXCLUDE);
    model_->SetFileRows(hits_only_ ? KeepHits(std::move(rows), *hits_only_, *model_)
                                   : std::move(rows));
  }
  UpdateListLine();
  countItems();
  main_.UpdateCommandStates(main_.CommandMode());
}

void FrmContents::UpdateListLine() {
  const FileView view = state_.CurrentView;
  list_->SetSortable(view != FileView::Duplicates);
  filter_line_->Show(view, model_->FileCount(),
                     view == FileView::Duplicates ? std::string() : model_->FolderFilter());
  list_->SetEmptyText(QString::fromStdString(ListEmptyText(view)));
}

int FrmContents::SelectedRow() const {
  const QModelIndex current = list_->selectionModel()->currentIndex();
  if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    return -1;
  }
  return current.row();
}

// The row alone, whatever modifier keys are held: selectRow would extend the selection under Shift
// (Shift+F3 steps back to a hit, it does not select everything up to it).
void FrmContents::SelectOnly(int row) {
  list_->selectionModel()->setCurrentIndex(
      model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FrmContents::Selectitem(const std::string& key) {
  const int row = model_->RowOfKey(key);
  if (row < 0) return;
  SelectOnly(row);
  list_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
  list_->viewport()->update();
}

SearchOutcome FrmContents::Search(const SearchQuery& query, bool backward) {
  if (query.text.isEmpty()) return SearchOutcome::Empty;
  std::optional<int> from;
  if (last_query_ == query) {
    const int selected = SelectedRow();
    if (selected >= 0) {
      from = selected;
    } else if (last_hit_ >= 0) {
      from = last_hit_;
    }
  }
  last_query_ = query;
  // Header rows name a group, not a file: no hit.
  const auto step = StepToHit(model_->rowCount(), from, backward, [&](int row) {
    return !model_->IsGroupHeader(row) &&
           SearchMatches(query, model_->DisplayName(row), model_->RecordAt(row));
  });
  if (!step) return SearchOutcome::NotFound;
  SelectOnly(step->row);
  list_->scrollTo(model_->index(step->row, 0), QAbstractItemView::PositionAtCenter);
  last_hit_ = step->row;
  return step->wrapped ? SearchOutcome::Wrapped : SearchOutcome::Found;
}

void FrmContents::Find(bool backward) {
  bw::SearchBar& bar = *main_.SearchBar();
  // A pause in the typing may not have ended yet: the list first shows what the bar asks for.
  ShowOnlyHits(bar.HitsFilter());
  const SearchOutcome outcome = Search(bar.Query(), backward);
  if (outcome == SearchOutcome::Empty) bar.Open();
  bar.ShowOutcome(outcome, backward);
}

void FrmContents::FindNext() {
  Find(false);
}

void FrmContents::FindPrevious() {
  Find(true);
}

void FrmContents::ShowOnlyHits(std::optional<SearchQuery> query) {
  if (query == hits_only_) return;
  const int selected = SelectedRow();
  const std::string key = selected >= 0 ? model_->RowKey(selected) : std::string();
  hits_only_ = std::move(query);
  showFilter(state_.CurrentView);
  if (!key.empty()) Selectitem(key);
}

void FrmContents::AutomaticChecker(bool on) {
  const AppSettingsRecord& settings = main_.Settings().AppSettings();
  if (!settings.AUTOCHECK) {
    timer_.stop();
    return;
  }
  elapsed_ = 0;
  wait_ = 0;
  if (on) {
    wait_ = static_cast<int>(std::min<int64_t>(int64_t{settings.TIMEINTERVAL} * 60, INT32_MAX));
    timer_.start(1000);
  } else {
    timer_.stop();
  }
}

void FrmContents::Tick() {
  if (wait_ <= 0) return;  // disarmed
  ++elapsed_;
  if (elapsed_ < wait_) return;
  // Not under a dialog the user is answering: the check waits until it closes.
  if (QApplication::activeModalWidget()) return;
  timer_.stop();
  last_check_ = CheckResult();
  RunSync(true);
  const AppSettingsRecord& settings = main_.Settings().AppSettings();
  if (settings.POPUPSUM) main_.ShowSummaryPopup(getStatString());
  // Nobody watches this synchronisation, so it only follows a check that read every folder.
  if (settings.RUNSYNC && last_check_.completed) StartSync(true);
  timer_.start(1000);
  elapsed_ = 0;
}

void FrmContents::StopWatching() {
  watch_timer_.stop();
  delete watch_notifier_;
  watch_notifier_ = nullptr;
  watcher_.reset();
  watch_batch_.reset();
}

void FrmContents::UpdateWatching() {
  const ProjectDefinition& record = state_.record;
  const bool wanted = record.Watch && !record.Path.empty();
  if (watcher_ && wanted && watched_path_ == record.Path &&
      watched_subfolders_ == record.IncludeSubfolders) {
    return;
  }
  StopWatching();
  if (!wanted) return;
  watcher_ = make_watcher_ ? make_watcher_() : MakeHostChangeWatcher();
  if (auto problem = watcher_->Start(record.Path, record.IncludeSubfolders)) {
    watcher_.reset();
    // Nobody asked for this right now: the notification area says it, the project stays usable.
    main_.ShowSummaryPopup(problem->limit_reached ? WatchTroubleText(WatchTrouble::LimitReached)
                                                  : record.Path + ": " + problem->reason);
    return;
  }
  watched_path_ = record.Path;
  watched_subfolders_ = record.IncludeSubfolders;
  watch_batch_ = std::make_unique<ChangeBatcher>(watch_quiet_);
  if (watcher_->LimitReached() &&
      watch_told_.insert(static_cast<int>(WatchTrouble::LimitReached)).second) {
    main_.ShowSummaryPopup(WatchTroubleText(WatchTrouble::LimitReached));
  }
  if (watcher_->EventFd() >= 0) {
    // The event loop waits on the descriptor: no thread and no polling while nothing changes.
    watch_notifier_ = new QSocketNotifier(watcher_->EventFd(), QSocketNotifier::Read, this);
    connect(watch_notifier_, &QSocketNotifier::activated, this, &FrmContents::TakeWatchEvents);
  }
}

void FrmContents::TakeWatchEvents() {
  if (!watcher_) return;
  const auto now = ChangeBatcher::Clock::now();
  watch_batch_->Add(watcher_->Wait(std::chrono::milliseconds(0)), now);
  if (const auto due = watch_batch_->DueIn(now)) {
    watch_timer_.start(static_cast<int>(due->count()));
  }
}

void FrmContents::CheckWatchedChanges() {
  if (!watcher_ || !watch_batch_->Pending()) return;
  const auto due_in = watch_batch_->DueIn(ChangeBatcher::Clock::now());
  if (due_in && due_in->count() > 0) {
    watch_timer_.start(static_cast<int>(due_in->count()));
    return;
  }
  // One task at a time, and none under a dialog the user is answering: the changes wait (they
  // keep collecting meanwhile).
  if (main_.CommandMode() == CommandMode::Running || QApplication::activeModalWidget()) {
    watch_timer_.start(static_cast<int>(std::max<int64_t>(watch_quiet_.count(), 100)));
    return;
  }
  // The window's side of a watch step: the list lets go of its rows while a few files are
  // checked in place, the whole folder is checked as a task with its pane, troubles go to the
  // notification area.
  class Listener : public WatchListener {
   public:
    explicit Listener(FrmContents& window) : window_(window) {}
    bool checked = false;  // a check completed and found something to synchronise

    void BeforeChange(ProjectState&) override { window_.model_->Clear(); }
    void PathsChecked(const PartialCheckResult& result) override {
      window_.showFilter(window_.state_.CurrentView);
      checked = !result.changes.empty();
    }
    void Told(WatchTrouble, const std::string& text) override {
      window_.main_.ShowSummaryPopup(text);
    }
    CheckResult FullCheck(ProjectState&, const CheckSettings& settings,
                          const CheckEnvironment&) override {
      window_.last_check_ = CheckResult();
      window_.next_check_settings_ = settings;
      window_.RunSync(true);
      window_.next_check_settings_.reset();
      CheckResult outcome;
      outcome.completed = window_.last_check_.completed;
      outcome.stopped = window_.last_check_.stopped;
      outcome.problem = window_.last_check_.problem;
      checked = outcome.completed;
      return outcome;
    }

   private:
    FrmContents& window_;
  } listener(*this);

  const ChangeBatcher::Due due = watch_batch_->Take();
  const AppSettingsRecord& settings = main_.Settings().AppSettings();
  // A few files are read here, at once, without a task pane, under this window's stop token.
  stop_.Reset();
  CheckEnvironment env(main_.Fs(), stop_);
  env.background = true;  // nobody asked for it: the desktop comes first
  if (CheckDueChanges(due, state_, CheckSettingsOf(settings), env, listener, watch_told_)) {
    StopWatching();
  }
  main_.Tray().ShowStatus(getStatString());
  // Nobody watches this synchronisation, so it only follows a check that read every folder.
  if (settings.RUNSYNC && listener.checked) StartSync(true);
}

std::optional<SyncPlanPreview> FrmContents::PreviewSync(const SyncRules& rules,
                                                        const std::optional<std::string>& target,
                                                        const StopToken* stop) const {
  return PreviewSync(state_, main_.Fs(), rules, target, stop);
}

std::optional<SyncPlanPreview> FrmContents::PreviewSync(const ProjectState& state, FileSystem& fs,
                                                        const SyncRules& rules,
                                                        const std::optional<std::string>& target,
                                                        const StopToken* stop) {
  if (!state.WorkingFromCheck) return std::nullopt;
  // The options the synchronisation task itself will use; nothing is left out yet, so every
  // action can be shown with its box.
  SyncPlanOptions options;
  options.check_completed = state.CheckReadEverything();
  options.unattended = false;
  options.target = target;
  return PreviewSyncPlan(state, rules, options, fs, stop);
}

void FrmContents::MinimizeDuringRun() {
  if (progress_) {
    progress_->SetActive = false;
    main_.HideTaskPane();
  }
  main_.showMinimized();
}

void FrmContents::StopSync() {
  stop_.Request();
}

void FrmContents::RunSync(bool unattended) {
  if (auto problem = CheckPreconditions(main_.Fs(), state_.record)) {
    ShowProblem(main_.prompter(), *problem);
    return;
  }
  // One task at a time: an automatic check of another window waits for the next tick.
  if (main_.CommandMode() == CommandMode::Running) return;
  check_unattended_ = unattended;
  LaunchRun(TaskKind::Check);
}

void FrmContents::LaunchRun(TaskKind kind) {
  auto* progress = new Frm_Progress;
  progress->setAction = kind;
  progress->WindowID = window_id_;
  progress->SetActive = !main_.IsMinimised();
  progress_ = progress;
  // Cancel stops this window's run, whichever project is active meanwhile.
  connect(progress, &Frm_Progress::cancelRequested, this, &FrmContents::StopSync);
  main_.ShowTaskPane(progress, progress->SetActive);
  main_.UpdateCommandStates(CommandMode::Running);
  emit taskRunning(true);
  stop_.Reset();              // a new task: an old request must not stop it
  WaitProcessingEvents(0.1);  // lets the pane paint before the work starts
  if (kind == TaskKind::Check) {
    RunCheckTask(*progress);
  } else {
    RunSyncTask(*progress);
  }
  main_.EndRun();
  progress_ = nullptr;
  main_.SetStatusText(false, {});
  main_.SetTaskPercent(0);
  main_.UpdateCommandStates(CommandMode::Idle);
  // Told once the pane is gone, so the box does not stand over a finished task's progress.
  if (kind == TaskKind::Check) {
    TellCheckOutcome();
  } else {
    ShowSyncOutcome(last_sync_, sync_minimised_);
  }
  // Last: whoever waits for the end (Exit during a task) may close this window.
  emit taskRunning(false);
}

void FrmContents::TellCheckOutcome() {
  const CheckResult& result = last_check_;
  if (!result.completed) {
    if (result.problem) ShowProblem(main_.prompter(), *result.problem);
    return;
  }
  // Whoever started the check hears what it could not read; the automatic check never waits
  // for an answer, and keeps the errors in LastCheck().
  if (check_unattended_) return;
  if (!result.errors.empty()) {
    ShowMessage(main_.prompter(), CheckErrorsText(result.errors), "", MessageButtons::Ok,
                MessageIcon::Exclamation);
  }
  if (result.report_problem) {
    ShowProblem(main_.prompter(), *result.report_problem, MessageIcon::Exclamation);
  }
}

void FrmContents::RunCheckTask(Frm_Progress& progress) {
  const CheckSettings settings = next_check_settings_
                                     ? *next_check_settings_
                                     : CheckSettingsOf(main_.Settings().AppSettings());
  QtProgressSink sink;
  Connect(sink, progress);

  // The check works on its own copy; the list keeps showing this window's state meanwhile.
  ProjectState work = state_.CopyForTask(false);
  CheckEnvironment env(main_.Fs(), stop_);
  env.progress = &sink;
  env.opener = &main_.opener();
  // The automatic check runs while the user works on: it must not slow the disk down for them.
  env.background = check_unattended_;
  CheckResult result;
  RunOnWorker([&] { result = CheckSync(work, settings, env); });
  if (result.completed && result.trusted > 0) {
    // The counts stay as they always were; what was trusted unread is told beside them.
    const std::string text = ReplacePlaceholder(LangText("TXT_QUICK_TRUSTED"), "%COUNT%",
                                                std::to_string(result.trusted));
    progress.AddTask(QString::fromStdString(text));
    main_.SetStatusText(true, text);
  }
  if (result.completed) {
    model_->Clear();
    state_ = std::move(work);
    showFilter(state_.CurrentView);
  }
  result.rows.clear();  // they point into the copy when the run did not complete
  last_check_ = std::move(result);
}

void FrmContents::Connect(QtProgressSink& sink, Frm_Progress& progress) {
  connect(&sink, &QtProgressSink::taskAdded, &progress, [this, &progress](const QString& text) {
    progress.AddTask(text);
    main_.SetStatusText(true, text.toStdString());
  });
  connect(&sink, &QtProgressSink::filesReported, &progress, &Frm_Progress::AddFiles);
  connect(&sink, &QtProgressSink::maxSet, &progress, &Frm_Progress::setMax);
  connect(&sink, &QtProgressSink::valueSet, &progress, &Frm_Progress::setValue);
  connect(&sink, &QtProgressSink::fullViewAsked, &progress, &Frm_Progress::FullView);
  connect(&sink, &QtProgressSink::totalsSet, &progress, &Frm_Progress::SetTotals);
  connect(&sink, &QtProgressSink::doneSet, &progress, &Frm_Progress::SetDone);
  connect(&progress, &Frm_Progress::percentChanged, this,
          [this](int percent) { main_.SetTaskPercent(percent); });
}

void FrmContents::StartSync(bool unattended, std::set<std::string> left_out) {
  // One task at a time.
  if (main_.CommandMode() == CommandMode::Running) return;
  sync_unattended_ = unattended;
  sync_left_out_ = std::move(left_out);
  LaunchRun(TaskKind::Sync);
  // What was unticked in the dialog belongs to that one run.
  sync_left_out_.clear();
}

void FrmContents::RunSyncTask(Frm_Progress& progress) {
  QtProgressSink sink;
  Connect(sink, progress);
  // The plan reads the statuses of the last completed check; the window keeps its state
  // meanwhile (a synchronisation changes no status), so the worker reads a copy.
  const ProjectState work = state_.CopyForTask(true);
  SyncPlanOptions options;
  // Statuses that no completed check produced, or that one produced without reading everything,
  // say nothing sure about deletions.
  options.check_completed = work.CheckReadEverything();
  options.unattended = sync_unattended_;
  // Nobody to ask before most of the target is deleted: then it is not.
  options.mass_delete = sync_unattended_ ? MassDeletePolicy::Withhold : MassDeletePolicy::Ask;
  options.left_out = sync_left_out_;
  SyncEnvironment env(main_.Fs(), stop_);
  env.progress = &sink;
  // Nobody watches an unattended run: it never asks, so every question is answered No.
  env.prompter = sync_unattended_ ? nullptr : &main_.prompter();
  SyncResult result;
  sync_minimised_ = main_.IsMinimised();
  RunOnWorker([&] { result = bw::StartSync(work, work.record.Rules, options, env); });
  // What failed is kept with the project, so the next synchronisation tries it again.
  std::vector<PendingSyncAction> pending = UpdatePendingSync(work, result);
  if (pending != state_.record.PendingSync) {
    state_.record.PendingSync = std::move(pending);
    state_.record.Modified = true;
  }
  last_sync_ = std::move(result);
}

void FrmContents::ShowSyncOutcome(const SyncResult& result, bool minimised) {
  Prompter& prompter = main_.prompter();
  if (result.problem) {
    // A target that is no folder path at all is only worth a box for someone watching; a
    // refusal of the folders is told even to the tray.
    if (result.problem->key != "TXT_FOLDER_NOT_EXIST2" || !minimised) {
      ShowProblem(prompter, *result.problem);
    }
    return;
  }
  // A run nobody watches never waits for an answer: what it withheld, skipped or failed stays in
  // LastSync(), and the notification area says that there is something to look at.
  if (sync_unattended_ || minimised) {
    if (!SyncNeedsTelling(result)) return;
    std::string line = SyncSummaryLine(result);
    if (!result.deletions_withheld.empty())
      line += " " + std::string(kDeletionsWithheldMessage) + result.deletions_withheld + ".";
    main_.ShowSummaryPopup(line);
    return;
  }
  if (!result.deletions_withheld.empty()) {
    ShowMessage(prompter, kDeletionsWithheldMessage + result.deletions_withheld + ".", "",
                MessageButtons::Ok, MessageIcon::Exclamation);
  }
  // Whoever started the run by hand hears how it ended, and about every action not carried out
  // except the ones they left out themselves.
  const SyncResult shown = WithoutLeftOut(result);
  const bool all_done = shown.skipped == 0 && shown.failed == 0;
  ShowMessage(prompter, SyncSummaryText(shown), "", MessageButtons::Ok,
              all_done ? MessageIcon::Information : MessageIcon::Exclamation);
}

bool FrmContents::Save(bool accept, bool save_as) {
  // Saving drops missing files from the working list: no row may point at them meanwhile.
  model_->Clear();
  std::vector<AcceptedFile> accepted;
  const ProjectFileOutcome saved =
      SaveFileList(state_.record, state_.WorkingFiles.Edit(), main_.FileHost(), accepted,
                   {.fs = main_.Fs(), .save_as = save_as});
  if (saved.done() && accept) state_.Accept(accepted);
  showFilter(state_.CurrentView);
  if (saved.status == ProjectFileStatus::Failed) {
    ShowProblem(main_.prompter(), saved.problem, MessageIcon::None);
  }
  return saved.done();
}

}  // namespace bw
