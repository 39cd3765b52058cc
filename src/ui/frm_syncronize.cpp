#include "ui/frm_syncronize.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "project/project_definition.h"
#include "text/lang_text.h"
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

QString Files(size_t count) {
  return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// The frame has no layout of its own: its contents go inside its client area.
void PlaceInside(OrvFrame& frame, QLayout& layout) {
  const int right = frame.width() - frame.ClientLeft() - frame.ClientWidth();
  const int bottom = frame.height() - frame.ClientTop() - frame.ClientHeight();
  layout.setContentsMargins(frame.ClientLeft(), frame.ClientTop(), right, bottom);
  frame.setLayout(&layout);
}

unsigned RulesKey(const SyncRules& r) {
  return (r.SyncNew ? 1u : 0u) | (r.SyncModified ? 2u : 0u) | (r.SyncDelete ? 4u : 0u) |
         (r.SyncAllNew ? 8u : 0u) | (r.SyncOnlyNewer ? 16u : 0u) | (r.SyncWarning ? 32u : 0u);
}

bool Ticked(const QCheckBox& box) {
  return box.checkState() != Qt::Unchecked;
}

}  // namespace

QString SyncPreviewText(const std::optional<SyncPreview>& preview) {
  if (!preview) {
    return QStringLiteral(
        "No check result is available yet, so the list of files to copy and delete is made "
        "after the check.");
  }
  QString text =
      preview->copies == 0 && preview->deletions == 0
          ? QStringLiteral("This synchronisation would neither copy nor delete any file.")
          : QStringLiteral("This synchronisation would copy %1 and delete %2.")
                .arg(Files(preview->copies), Files(preview->deletions));
  if (preview->refused > 0) {
    text += QStringLiteral(" %1 would be left alone (outside the folders, or deletion withheld).")
                .arg(Files(preview->refused));
  }
  return text;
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

  // Synchronisation settings: the six rules, then what they would do.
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
  boxes->addSpacing(Scaled(*this, 6));
  preview_line_ = new QLabel(settings);
  preview_line_->setObjectName("lblPreview");
  preview_line_->setWordWrap(true);
  // Room for two lines, so the window keeps its size while the text changes.
  preview_line_->setMinimumHeight(2 * metrics.lineSpacing());
  preview_line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  boxes->addWidget(preview_line_);
  PlaceInside(*settings, *boxes);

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
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // No project yet, so nothing to plan: Initialise asks for the first preview.
  preview_line_->setText(SyncPreviewText(std::nullopt));
}

void FrmSyncronize::Initialise() {
  previews_.clear();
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
  UpdatePreview();
  // The project and source fields are for reading; the target is the field to edit.
  target_->setFocus();
  adjustSize();
  const QWidget* over = parentWidget() ? parentWidget() : this;
  if (const QScreen* screen = over->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

SyncRules FrmSyncronize::TickedRules() const {
  SyncRules rules;
  rules.SyncNew = Ticked(*new_);
  rules.SyncModified = Ticked(*modified_);
  rules.SyncDelete = Ticked(*delete_);
  rules.SyncAllNew = Ticked(*all_new_);
  rules.SyncOnlyNewer = Ticked(*only_newer_);
  rules.SyncWarning = Ticked(*warning_);
  return rules;
}

void FrmSyncronize::UpdatePreview() {
  std::optional<SyncPreview> preview;
  if (preview_) {
    const SyncRules rules = TickedRules();
    auto [it, added] = previews_.try_emplace(RulesKey(rules));
    if (added) it->second = preview_(rules);
    preview = it->second;
  }
  preview_line_->setText(SyncPreviewText(preview));
}

void FrmSyncronize::accept() {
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
  // Escape and the close box end here too, so only OK ever starts a synchronisation.
  do_continue_ = false;
  QDialog::reject();
}

void FrmSyncronize::ShowHelp() {
  if (help_) help_(kHelpContext);
}

void FrmSyncronize::Browse() {
  BrowseInto(*target_, this, chooser_);
}

bool ShowSyncDialog(int window_id, QWidget* parent, SyncPreviewFunction preview,
                    FolderChooser chooser, HelpFunction help) {
  FrmSyncronize dialog(std::move(preview), std::move(chooser), std::move(help), parent);
  dialog.setWindowID(window_id);
  dialog.Initialise();
  dialog.exec();
  return dialog.DoContinue();
}

}  // namespace bw
