#include "ui/frm_syncronize.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>

#include "project/project_definition.h"
#include "project/size_text.h"
#include "text/lang_text.h"
#include "text/problem_text.h"
#include "ui/frm_main_form.h"
#include "ui/orv_frame.h"
#include "ui/qt_path.h"

namespace bw {
namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

// Dialog sizes are given in pixels at 96 dots per inch.
int Scaled(const QWidget& widget, int pixels) {
  return pixels + pixels * (widget.logicalDpiX() - 96) / 100;
}

std::string Files(size_t count) {
  if (count == 1) return LangText("TXT_SYNC_ONE_FILE");
  return ReplacePlaceholder(LangText("TXT_SYNC_FILES"), "%COUNT%",
                            GroupedCount(count).toStdString());
}

// How long typing in the target folder must pause before the plan is made again.
constexpr int kTypingPauseMs = 300;
constexpr size_t kCachedPlans = 8;

// The frame has no layout of its own: its contents go inside its client area.
void PlaceInside(OrvFrame& frame, QLayout& layout) {
  const int right = frame.width() - frame.ClientLeft() - frame.ClientWidth();
  const int bottom = frame.height() - frame.ClientTop() - frame.ClientHeight();
  layout.setContentsMargins(frame.ClientLeft(), frame.ClientTop(), right, bottom);
  frame.setLayout(&layout);
}

unsigned RulesKey(const SyncRules& r) {
  return (r.SyncNew ? 1u : 0u) | (r.SyncModified ? 2u : 0u) | (r.SyncDelete ? 4u : 0u) |
         (r.SyncAllNew ? 8u : 0u) | (r.SyncOnlyNewer ? 16u : 0u) | (r.SyncWarning ? 32u : 0u) |
         (static_cast<unsigned>(r.Deletion) << 6);
}

bool Ticked(const QCheckBox& box) {
  return box.checkState() != Qt::Unchecked;
}

}  // namespace

QString SyncPreviewText(const std::optional<SyncPreview>& counts) {
  if (!counts) return Text("TXT_SYNC_NO_CHECK");
  std::string text = LangText("TXT_SYNC_COUNTS");
  const std::pair<const char*, std::string> values[] = {
      {"%COPIES%", Files(counts->copies)},
      {"%COPYSIZE%", SizeText(counts->copy_bytes)},
      {"%MOVES%", GroupedCount(counts->moves).toStdString()},
      {"%DELETES%", Files(counts->deletions)},
      {"%DELETESIZE%", SizeText(counts->delete_bytes)},
      {"%UPTODATE%", GroupedCount(counts->up_to_date).toStdString()},
      {"%LEFTALONE%", GroupedCount(counts->refused).toStdString()},
  };
  for (const auto& [mark, value] : values) text = ReplacePlaceholder(text, mark, value);
  return QString::fromStdString(text);
}

FrmSyncronize::FrmSyncronize(SyncPreviewFunction preview, FolderChooser chooser, HelpFunction help,
                             QWidget* parent)
    : QDialog(parent),
      preview_(std::move(preview)),
      chooser_(std::move(chooser)),
      help_(std::move(help)) {
  setObjectName("FrmSyncronize");
  setWindowTitle(Text("TXT_Options"));
  setModal(true);

  // Project paths: one label column as wide as the widest label plus 10.
  auto* paths = new OrvFrame(this);
  paths->setObjectName("fraPaths");
  paths->SetCaption(Text("TXT_PROPATH"));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(Scaled(*this, 6));
  const char* label_keys[] = {"TXT_PROJECT", "TXT_SOURCEPATH", "TXT_PATH2"};
  const char* field_names[] = {"txtProject", "txtSource", "txtTarget"};
  const QFontMetrics metrics(font());
  int label_width = 0;
  for (const char* key : label_keys) {
    label_width = std::max(label_width, metrics.horizontalAdvance(Text(key)));
  }
  QLineEdit* fields[3] = {};
  for (int row = 0; row < 3; ++row) {
    auto* label = new QLabel(Text(label_keys[row]), paths);
    label->setFixedWidth(label_width + Scaled(*this, 10));
    fields[row] = new QLineEdit(paths);
    fields[row]->setObjectName(field_names[row]);
    fields[row]->setMinimumWidth(Scaled(*this, 320));
    label->setBuddy(fields[row]);
    grid->addWidget(label, row, 0);
    grid->addWidget(fields[row], row, 1);
  }
  project_ = fields[0];
  source_ = fields[1];
  target_ = fields[2];
  // Shown for reference only: an edit there would be dropped without a word.
  project_->setReadOnly(true);
  source_->setReadOnly(true);
  browse_ = target_->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                               QLineEdit::TrailingPosition);
  browse_->setObjectName("actBrowse");
  browse_->setToolTip(Text("TXT_SelectFiles"));
  connect(browse_, &QAction::triggered, this, &FrmSyncronize::Browse);
  PlaceInside(*paths, *grid);

  // Synchronisation settings: the six rules, then what becomes of replaced and deleted files.
  auto* settings = new OrvFrame(this);
  settings->setObjectName("fraSettings");
  settings->SetCaption(Text("TXT_SYNCHSETTING"));
  auto* boxes = new QVBoxLayout;
  boxes->setSpacing(Scaled(*this, 4));
  const struct {
    QCheckBox** box;
    const char* name;
    const char* key;
  } rules[] = {
      {&new_, "chkNew", "TXT_COPYNEWFILES"},
      {&modified_, "chkModified", "TXT_COPYMODIFIEDFILES"},
      {&delete_, "chkDelete", "TXT_DELETE"},
      {&all_new_, "chkAllNew", "TXT_COPYNOTEXIST"},
      {&only_newer_, "chkOnlyNewer", "TXT_NOACTIONIF"},
      {&warning_, "chkWarning", "TXT_DISPLAYQUESTION"},
  };
  for (const auto& rule : rules) {
    *rule.box = new QCheckBox(Text(rule.key), settings);
    (*rule.box)->setObjectName(rule.name);
    boxes->addWidget(*rule.box);
    connect(*rule.box, &QCheckBox::toggled, this, &FrmSyncronize::UpdatePreview);
  }
  // What becomes of a target copy that is replaced or deleted.
  boxes->addSpacing(Scaled(*this, 6));
  auto* modes = new QButtonGroup(this);
  const struct {
    QRadioButton** button;
    const char* name;
    const char* key;
  } deletion[] = {
      {&trash_, "optTrash", "TXT_SYNC_TRASH"},
      {&versions_, "optVersions", "TXT_SYNC_VERSIONS"},
      {&permanent_, "optPermanent", "TXT_SYNC_PERMANENT"},
  };
  for (const auto& mode : deletion) {
    *mode.button = new QRadioButton(Text(mode.key), settings);
    (*mode.button)->setObjectName(mode.name);
    modes->addButton(*mode.button);
    boxes->addWidget(*mode.button);
    connect(*mode.button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) UpdatePreview();
    });
  }
  PlaceInside(*settings, *boxes);

  // The plan: its counts, then every action with a box to leave it out.
  auto* plan = new OrvFrame(this);
  plan->setObjectName("fraPlan");
  plan->SetCaption(Text("TXT_SYNC_PLANNED"));
  auto* plan_layout = new QVBoxLayout;
  plan_layout->setSpacing(Scaled(*this, 4));
  preview_line_ = new QLabel(plan);
  preview_line_->setObjectName("lblPreview");
  preview_line_->setWordWrap(true);
  // Room for two lines, so the window keeps its size while the text changes.
  preview_line_->setMinimumHeight(2 * metrics.lineSpacing());
  preview_line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  plan_layout->addWidget(preview_line_);
  model_ = new SyncPlanModel(this);
  list_ = new QTreeView(plan);
  list_->setObjectName("lstPlan");
  list_->setModel(model_);
  // A hundred thousand rows stay quick only when no row has to be measured.
  list_->setUniformRowHeights(true);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setMinimumHeight(Scaled(*this, 120));
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(SyncPlanModel::kAction, Scaled(*this, 130));
  list_->setColumnWidth(SyncPlanModel::kFile, Scaled(*this, 300));
  list_->setColumnWidth(SyncPlanModel::kSize, Scaled(*this, 80));
  list_->installEventFilter(this);
  plan_layout->addWidget(list_, 1);
  tick_all_ = new QPushButton(Text("TXT_SYNC_TICKALL"), plan);
  tick_all_->setObjectName("cmdTickAll");
  untick_all_ = new QPushButton(Text("TXT_SYNC_UNTICKALL"), plan);
  untick_all_->setObjectName("cmdUntickAll");
  auto* ticks = new QHBoxLayout;
  for (QPushButton* button : {tick_all_, untick_all_}) {
    button->setAutoDefault(false);
    button->setMinimumSize(Scaled(*this, 80), Scaled(*this, 25));
    ticks->addWidget(button);
  }
  ticks->addStretch(1);
  plan_layout->addLayout(ticks);
  connect(tick_all_, &QPushButton::clicked, this, &FrmSyncronize::TickAll);
  connect(untick_all_, &QPushButton::clicked, this, &FrmSyncronize::UntickAll);
  connect(model_, &SyncPlanModel::ticksChanged, this, &FrmSyncronize::ShowCounts);
  PlaceInside(*plan, *plan_layout);

  typing_.setSingleShot(true);
  typing_.setInterval(kTypingPauseMs);
  connect(&typing_, &QTimer::timeout, this, &FrmSyncronize::UpdatePreview);
  connect(target_, &QLineEdit::textChanged, this, [this] { typing_.start(); });

  help_button_ = new QPushButton(Text("TXT_Help").remove(QLatin1Char('&')), this);
  help_button_->setObjectName("cmdHelp");
  cancel_ = new QPushButton(Text("TXT_CANCEL"), this);
  cancel_->setObjectName("cmdCancel");
  ok_ = new QPushButton(Text("TXT_OK"), this);
  ok_->setObjectName("cmdOK");
  ok_->setDefault(true);
  for (QPushButton* button : {help_button_, cancel_, ok_}) {
    button->setMinimumSize(Scaled(*this, 80), Scaled(*this, 25));
    button->setAutoDefault(button == ok_);
  }
  connect(help_button_, &QPushButton::clicked, this, &FrmSyncronize::ShowHelp);
  connect(cancel_, &QPushButton::clicked, this, &FrmSyncronize::reject);
  connect(ok_, &QPushButton::clicked, this, &FrmSyncronize::accept);
  FrmMainForm::BoldOkButton(*this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help_button_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(this);
  const int margin = Scaled(*this, 8);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(margin);
  layout->addWidget(paths);
  layout->addWidget(settings);
  layout->addWidget(plan, 1);
  layout->addLayout(buttons);
  // No project yet, so nothing to plan: Initialise asks for the first preview.
  ShowCounts();
}

FrmSyncronize::~FrmSyncronize() {
  // A worker still planning finds the dialog gone and drops its answer; the stop spares it the
  // rest of the work.
  StopPlanning();
  // The plans of a large list, and the copy of the project's state they were made from, take
  // seconds to free: that happens on a worker, so closing the dialog is immediate.
  model_->Reset();
  auto leftovers = std::make_shared<std::pair<decltype(previews_), SyncPreviewFunction>>(
      std::move(previews_), std::move(preview_));
  QThreadPool::globalInstance()->start([leftovers]() mutable { leftovers.reset(); });
}

void FrmSyncronize::Initialise() {
  StopPlanning();
  previews_.clear();
  model_->Reset();
  ProjectDefinition shown;
  if (HasProject()) shown = Projects()[static_cast<size_t>(window_id_)];
  project_->setText(PathToQt(shown.ProjectFile));
  source_->setText(PathToQt(shown.Path));
  target_->setText(PathToQt(shown.TargetPath));
  const std::pair<QCheckBox*, bool> boxes[] = {
      {new_, shown.Rules.SyncNew},
      {modified_, shown.Rules.SyncModified},
      {delete_, shown.Rules.SyncDelete},
      {all_new_, shown.Rules.SyncAllNew},
      {only_newer_, shown.Rules.SyncOnlyNewer},
      {warning_, shown.Rules.SyncWarning},
  };
  for (const auto& [box, flag] : boxes) {
    // One preview for the whole set, not one per box.
    const QSignalBlocker quiet(box);
    box->setChecked(flag);
  }
  const std::pair<QRadioButton*, DeletionMode> modes[] = {
      {trash_, DeletionMode::Trash},
      {versions_, DeletionMode::Versions},
      {permanent_, DeletionMode::Permanent},
  };
  for (const auto& [button, mode] : modes) {
    const QSignalBlocker quiet(button);
    button->setChecked(shown.Rules.Deletion == mode);
  }
  UpdatePreview();
  // The project and source fields are for reading; the target is the field to edit.
  target_->setFocus();
  // As large as the content asks, the list a little more, but never beyond the screen (a
  // 1024 x 768 one included): the list takes whatever height is left.
  const QWidget* over = parentWidget() ? parentWidget() : this;
  const QScreen* screen = over->screen();
  QSize size = sizeHint().expandedTo(QSize(Scaled(*this, 760), 0));
  size.rheight() += Scaled(*this, 160);
  if (screen) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  resize(size.expandedTo(minimumSizeHint()));
  if (screen) move(screen->availableGeometry().center() - rect().center());
}

SyncRules FrmSyncronize::TickedRules() const {
  SyncRules rules;
  rules.SyncNew = Ticked(*new_);
  rules.SyncModified = Ticked(*modified_);
  rules.SyncDelete = Ticked(*delete_);
  rules.SyncAllNew = Ticked(*all_new_);
  rules.SyncOnlyNewer = Ticked(*only_newer_);
  rules.SyncWarning = Ticked(*warning_);
  rules.Deletion = versions_->isChecked()    ? DeletionMode::Versions
                   : permanent_->isChecked() ? DeletionMode::Permanent
                                             : DeletionMode::Trash;
  return rules;
}

void FrmSyncronize::FlushPreview() {
  if (typing_.isActive()) UpdatePreview();
}

// One request to the preview function. The worker shares nothing else with the dialog, which may
// be gone before the worker is done.
struct FrmSyncronize::PlanJob {
  explicit PlanJob(PreviewKey values) : key(std::move(values)) {}
  const PreviewKey key;
  StopToken stop;
};

void FrmSyncronize::UpdatePreview() {
  typing_.stop();
  if (!preview_) {
    Show(nullptr);
    return;
  }
  const SyncRules rules = TickedRules();
  const std::string target = PathFromQt(target_->text());
  PreviewKey key(target, RulesKey(rules));
  if (auto it = previews_.find(key); it != previews_.end()) {
    StopPlanning();
    Show(it->second);
    return;
  }
  if (planning_ && planning_->key == key) return;
  // Only the newest values count: the plan for the old ones would be dropped anyway.
  StopPlanning();
  auto job = std::make_shared<PlanJob>(std::move(key));
  planning_ = job;
  QThreadPool::globalInstance()->start(
      [job, preview = preview_, target, rules, alive = std::weak_ptr(alive_), dialog = this] {
        std::optional<SyncPlanPreview> made;
        if (!job->stop.Requested()) made = preview(target, rules, job->stop);
        if (job->stop.Requested()) return;
        // Made here, so a large plan is not copied on the window thread.
        std::shared_ptr<const SyncPlanPreview> planned;
        if (made) planned = std::make_shared<const SyncPlanPreview>(std::move(*made));
        // Delivered through the application object, which outlives every dialog; the dialog is
        // looked at only on its own thread, where it cannot die meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, planned = std::move(planned), alive, dialog]() mutable {
              if (!alive.expired()) dialog->Planned(job, std::move(planned));
            },
            Qt::QueuedConnection);
      });
  // The list keeps the last plan, greyed, until the new one is there.
  ShowCounts();
}

void FrmSyncronize::Planned(const std::shared_ptr<PlanJob>& job,
                            std::shared_ptr<const SyncPlanPreview> preview) {
  if (job->stop.Requested()) return;  // the values changed, or the dialog closed
  Remember(job->key, preview);
  if (planning_ != job) return;
  planning_.reset();
  Show(std::move(preview));
}

void FrmSyncronize::Remember(const PreviewKey& key,
                             std::shared_ptr<const SyncPlanPreview> preview) {
  // A plan of a large list is large too: a handful of them is what a user goes back to. The
  // plan shown stays alive through the model.
  if (previews_.size() >= kCachedPlans && !previews_.count(key)) previews_.clear();
  previews_[key] = std::move(preview);
}

void FrmSyncronize::Show(std::shared_ptr<const SyncPlanPreview> preview) {
  model_->SetPlan(std::move(preview));
  ShowCounts();
}

void FrmSyncronize::StopPlanning() {
  if (!planning_) return;
  planning_->stop.Request();
  planning_.reset();
}

void FrmSyncronize::ShowCounts() {
  // Nothing in the list can be ticked while it shows a plan for other values.
  list_->setEnabled(!planning_);
  const SyncPlanPreview* preview = model_->Preview();
  if (planning_) {
    preview_line_->setText(Text("TXT_SYNC_PLANNING"));
  } else if (preview && preview->refusal) {
    // OK stays enabled: the run refuses again, with the same words.
    preview_line_->setText(QString::fromStdString(ProblemText(*preview->refusal)));
  } else {
    preview_line_->setText(
        SyncPreviewText(preview ? std::optional(model_->Counts()) : std::nullopt));
  }
  const bool rows = !planning_ && model_->rowCount() > 0;
  tick_all_->setEnabled(rows);
  untick_all_->setEnabled(rows);
}

void FrmSyncronize::ToggleSelectedRows() {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  const int current = list_->currentIndex().row();
  if (rows.empty() && current >= 0) rows.push_back(current);
  if (rows.empty()) return;
  // The current row decides, so Space twice always comes back to where it started.
  const int lead = model_->Actionable(current) ? current : rows.front();
  model_->SetRowsTicked(rows, !model_->Ticked(lead));
}

bool FrmSyncronize::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      ToggleSelectedRows();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FrmSyncronize::accept() {
  typing_.stop();
  // The run plans again by itself.
  StopPlanning();
  if (HasProject()) {
    ProjectDefinition& project = Projects()[static_cast<size_t>(window_id_)];
    project.Rules = TickedRules();
    // As typed: StartSync is the one place a target folder is judged.
    project.TargetPath = PathFromQt(target_->text());
  }
  do_continue_ = true;
  QDialog::accept();
}

void FrmSyncronize::reject() {
  typing_.stop();
  StopPlanning();
  // Escape and the close box end here too, so only OK ever starts a synchronisation.
  do_continue_ = false;
  QDialog::reject();
}

void FrmSyncronize::ShowHelp() {
  if (help_) help_(kHelpContext);
}

void FrmSyncronize::Browse() {
  BrowseInto(*target_, this, chooser_);
  // A picked folder is no typing to wait for.
  FlushPreview();
}

std::optional<SyncLeftOut> ShowSyncDialog(int window_id, QWidget* parent,
                                          SyncPreviewFunction preview, FolderChooser chooser,
                                          HelpFunction help) {
  FrmSyncronize dialog(std::move(preview), std::move(chooser), std::move(help), parent);
  dialog.setWindowID(window_id);
  dialog.Initialise();
  dialog.exec();
  if (!dialog.DoContinue()) return std::nullopt;
  return dialog.LeftOut();
}

}  // namespace bw
