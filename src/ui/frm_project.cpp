/*
 * Builds the project dialog from three captioned frames (folder settings, file types with exclude
 * patterns, synchronisation target), two option boxes and a Help, Cancel and OK row, then fills it
 * from the project record and writes it back there. The calls must come in the order
 * ShowProjectDialog uses: construction, setProjectIndex, LoadProject, exec, then OkFlag.
 * LoadProject reads the record and sizes and centres the window. Ok checks the file types and the
 * exclude patterns before it writes any field, so an OK that is refused leaves the record as it
 * was.
 */
#include "ui/frm_project.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "project/exclude_patterns.h"
#include "text/lang_text.h"
#include "ui/frm_main_form.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

// Wide enough for a usual folder path without the user having to widen the window first.
constexpr int kDefaultWidth = 560;

// Column 1 takes all extra width, so the fields widen with the window while the label and browse
// columns keep their size. The Maximum vertical policy stops a frame from growing taller than its
// content, which leaves spare height to the stretch in the main layout.
OrvFrame* NewSection(const char* caption_key, QWidget* parent) {
  auto* frame = new OrvFrame(parent);
  frame->SetCaption(Text(caption_key));
  frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* grid = new QGridLayout(frame);
  grid->setColumnStretch(1, 1);
  return frame;
}

// Valid only for frames made by NewSection, whose layout is the QGridLayout set there, because the
// static_cast checks nothing.
QGridLayout* Grid(OrvFrame* frame) {
  return static_cast<QGridLayout*>(frame->layout());
}

// Word wrap lets a long description take more lines instead of widening the dialog.
QLabel* NewNote(const char* key, const char* name, QWidget* parent) {
  auto* note = new QLabel(Text(key), parent);
  note->setObjectName(name);
  note->setWordWrap(true);
  return note;
}

QToolButton* NewBrowseButton(const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(QStringLiteral("..."));
  button->setToolTip(Text("TXT_SelectFiles"));
  return button;
}

// A partially checked box counts as ticked too, since only Qt::Unchecked gives false.
bool Ticked(const QCheckBox& box) {
  return box.checkState() != Qt::Unchecked;
}

}  // namespace

FrmProject::FrmProject(Prompter& prompter, FolderChooser chooser, HelpCallback help,
                       QWidget* parent)
    : QDialog(parent), prompter_(prompter), chooser_(std::move(chooser)), help_(std::move(help)) {
  setObjectName("FrmProject");
  setWindowTitle(Text("TXT_PROJECTOINFO"));

  settings_frame_ = NewSection("TXT_PROJECTSETTINGS2", this);
  settings_frame_->setObjectName("fraSettings");
  folder_label_ = new QLabel(Text("TXT_FOLDER"), settings_frame_);
  folder_label_->setObjectName("lblFolder");
  folder_ = new QLineEdit(settings_frame_);
  folder_->setObjectName("txtFolder");
  folder_label_->setBuddy(folder_);
  folder_browse_ = NewBrowseButton("cmdBrowseFolder", settings_frame_);
  subfolders_ = new QCheckBox(Text("TXT_SEARCHSUB"), settings_frame_);
  subfolders_->setObjectName("chkSubfolders");
  quick_ = new QCheckBox(Text("TXT_QUICK_CHECK"), settings_frame_);
  quick_->setObjectName("chkQuick");
  QGridLayout* grid = Grid(settings_frame_);
  grid->addWidget(folder_label_, 0, 0);
  grid->addWidget(folder_, 0, 1);
  grid->addWidget(folder_browse_, 0, 2);
  // These rows start in column 1 and span to column 2, so the boxes line up under the folder field
  // rather than under its label.
  grid->addWidget(subfolders_, 1, 1, 1, 2);
  grid->addWidget(quick_, 2, 1, 1, 2);

  types_frame_ = NewSection("TXT_FILTYPES", this);
  types_frame_->setObjectName("fraFileTypes");
  all_files_ = new QCheckBox(Text("TXT_SEARCHALLFILES"), types_frame_);
  all_files_->setObjectName("chkAllFiles");
  types_label_ =
      new QLabel(QString::fromStdString(ReplaceAppName(LangText("TXT_FILTER2"))), types_frame_);
  types_label_->setObjectName("lblFileTypes");
  types_ = new QLineEdit(types_frame_);
  types_->setObjectName("txtFileTypes");
  types_label_->setBuddy(types_);
  types_note_ = NewNote("TXT_FILERDESC", "lblFileTypesNote", types_frame_);
  grid = Grid(types_frame_);
  grid->addWidget(all_files_, 0, 1, 1, 2);
  grid->addWidget(types_label_, 1, 0);
  grid->addWidget(types_, 1, 1, 1, 2);
  grid->addWidget(types_note_, 2, 1, 1, 2);
  exclude_label_ = new QLabel(Text("TXT_EXCLUDE_LABEL"), types_frame_);
  exclude_label_->setObjectName("lblExclude");
  exclude_ = new QPlainTextEdit(types_frame_);
  exclude_->setObjectName("txtExclude");
  exclude_->setTabChangesFocus(true);
  exclude_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Fixed at four text lines plus the frame on both sides and a little padding. For example, a
  // line spacing of 16 and a frame of 1 give 64 + 2 + 8 = 74 pixels.
  exclude_->setFixedHeight(exclude_->fontMetrics().lineSpacing() * 4 + 2 * exclude_->frameWidth() +
                           8);
  exclude_label_->setBuddy(exclude_);
  exclude_note_ = NewNote("TXT_EXCLUDE_DESC", "lblExcludeNote", types_frame_);
  // AlignTop keeps the label level with the first line of the multi-line box.
  grid->addWidget(exclude_label_, 3, 0, Qt::AlignTop);
  grid->addWidget(exclude_, 3, 1, 1, 2);
  grid->addWidget(exclude_note_, 4, 1, 1, 2);

  sync_frame_ = NewSection("TXT_SYNCHO", this);
  sync_frame_->setObjectName("fraSynchronization");
  sync_note_ = NewNote("TXT_SYNCDESC", "lblSyncNote", sync_frame_);
  target_label_ = new QLabel(Text("TXT_EXTRACTPATH"), sync_frame_);
  target_label_->setObjectName("lblTarget");
  target_ = new QLineEdit(sync_frame_);
  target_->setObjectName("txtTarget");
  target_label_->setBuddy(target_);
  target_browse_ = NewBrowseButton("cmdBrowseTarget", sync_frame_);
  grid = Grid(sync_frame_);
  grid->addWidget(sync_note_, 0, 0, 1, 3);
  grid->addWidget(target_label_, 1, 0);
  grid->addWidget(target_, 1, 1);
  grid->addWidget(target_browse_, 1, 2);

  run_now_ = new QCheckBox(Text("TXT_RUNNOWE"), this);
  run_now_->setObjectName("chkRunNow");
  watch_ = new QCheckBox(Text("TXT_WATCH_OPTION"), this);
  watch_->setObjectName("chkWatch");

  // Every '&' is removed from the translated text, so the Help button shows no mnemonic.
  help_button_ = new QPushButton(Text("TXT_Help").remove(QLatin1Char('&')), this);
  help_button_->setObjectName("cmdHelp");
  // With autoDefault off on Help and Cancel, Enter still triggers the default OK button while one
  // of them has focus.
  help_button_->setAutoDefault(false);
  cancel_button_ = new QPushButton(Text("TXT_CANCEL"), this);
  cancel_button_->setObjectName("cmdCancel");
  cancel_button_->setAutoDefault(false);
  ok_button_ = new QPushButton(Text("TXT_OK"), this);
  ok_button_->setObjectName("cmdOK");
  ok_button_->setDefault(true);
  // Help apart on the left, the two closing buttons on the right, as in the synchronisation dialog.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help_button_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_button_);
  buttons->addWidget(ok_button_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(settings_frame_);
  layout->addWidget(types_frame_);
  layout->addWidget(sync_frame_);
  layout->addWidget(run_now_);
  layout->addWidget(watch_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Keeps the file-type field's enabled state in step with the all-files box while the dialog is
  // open.
  connect(all_files_, &QCheckBox::toggled, this, &FrmProject::RefreshState);
  // Each lambda is connected with this as its context, so it is disconnected when the dialog is
  // destroyed.
  connect(folder_browse_, &QToolButton::clicked, this, [this] { Browse(*folder_); });
  connect(target_browse_, &QToolButton::clicked, this, [this] { Browse(*target_); });
  connect(ok_button_, &QPushButton::clicked, this, &FrmProject::Ok);
  // Escape and the close box end up in reject() as well, so they too write nothing.
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_button_, &QPushButton::clicked, this, &FrmProject::Help);

  FrmMainForm::BoldOkButton(*this);
}

// The pointer addresses the element inside Projects() itself, so writes through it change the
// stored project.
ProjectDefinition* FrmProject::Record() const {
  if (index_ < 0) return nullptr;
  return &Projects()[static_cast<size_t>(index_)];
}

void FrmProject::LoadProject() {
  // Cleared first, so a reopened dialog never reports an earlier OK.
  ok_ = false;
  // With no project, the fields take a default ProjectDefinition's values, so nothing from an
  // earlier opening stays in them.
  ProjectDefinition empty;
  const ProjectDefinition* record = Record();
  if (!record) record = &empty;
  folder_->setText(PathToQt(record->Path));
  subfolders_->setChecked(record->IncludeSubfolders);
  quick_->setChecked(record->QuickCheck);
  all_files_->setChecked(record->AllFiles);
  run_now_->setChecked(record->RunNow);
  watch_->setChecked(record->Watch);
  types_->setText(QString::fromStdString(record->FileTypes));
  QStringList patterns;
  for (const std::string& pattern : record->Exclude) patterns << QString::fromStdString(pattern);
  // Joined one per line, the reverse of ExcludeLines. Blank lines are dropped on save, so they do
  // not survive a round trip.
  exclude_->setPlainText(patterns.join('\n'));
  target_->setText(PathToQt(record->TargetPath));
  // Sizing comes after the fields are filled, so the size hints account for their content.
  SizeToContent();
  // setChecked emits toggled only when the state changes, so this call covers an all-files box
  // that already had the loaded state.
  RefreshState();
}

void FrmProject::SizeToContent() {
  // The frames keep no layout margins of their own: their inner area depends on the caption's
  // height, which follows the font.
  for (OrvFrame* frame : {settings_frame_, types_frame_, sync_frame_}) {
    frame->layout()->setContentsMargins(frame->ClientLeft(), frame->ClientTop(), 10, 10);
  }
  // One label column for all sections, so the fields line up from one section to the next.
  int label_width = 0;
  for (const QLabel* label : {folder_label_, types_label_, exclude_label_, target_label_}) {
    label_width = std::max(label_width, label->fontMetrics().horizontalAdvance(label->text()));
  }
  for (OrvFrame* frame : {settings_frame_, types_frame_, sync_frame_}) {
    // The extra 10 leaves a gap between the label and its field. For example, a widest label of 62
    // pixels gives column 0 a minimum of 72 in every frame.
    Grid(frame)->setColumnMinimumWidth(0, label_width + 10);
  }

  // Makes the layout apply the new margins and column widths now, so the size hints below reflect
  // them.
  layout()->activate();
  // The width is at least kDefaultWidth: a hint of 480 gives 560, and one of 610 stays 610.
  const int width = std::max(kDefaultWidth, sizeHint().width());
  // Word-wrapped notes make the height depend on the width, so the height is asked for at the
  // chosen width rather than the hint's narrower one.
  const int height =
      layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  resize(width, std::max(height, minimumSizeHint().height()));

  // Centres on the parent's screen, falling back to the primary screen. With no screen at all, the
  // window stays where Qt put it.
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - rect().center());
}

void FrmProject::RefreshState() {
  const bool usable = !Ticked(*all_files_);
  types_label_->setEnabled(usable);
  types_->setEnabled(usable);
  types_note_->setEnabled(usable);
}

void FrmProject::Ok() {
  ProjectDefinition* record = Record();
  // With no project to write to, OK behaves like Cancel and ok_ stays false.
  if (!record) {
    reject();
    return;
  }
  const std::string file_types = types_->text().toStdString();
  // The types are checked only when they will be used. With all files ticked, any text is kept as
  // typed.
  if (!Ticked(*all_files_) && !ValidFileTypes(file_types)) {
    ShowMessage(prompter_, LangText("TXT_FILTER_NOT_VALID"), {}, MessageButtons::Ok,
                MessageIcon::Critical);
    // Focus and selection put the user straight into retyping the refused text.
    types_->setFocus();
    types_->selectAll();
    return;
  }
  // The patterns are checked as a whole before anything is stored, and the first problem found is
  // shown as the message.
  const std::vector<std::string> exclude = ExcludeLines();
  if (auto problem = ExcludePatternsProblem(exclude)) {
    ShowMessage(prompter_, *problem, {}, MessageButtons::Ok, MessageIcon::Critical);
    exclude_->setFocus();
    return;
  }
  record->Path = PathFromQt(folder_->text());
  record->IncludeSubfolders = Ticked(*subfolders_);
  record->QuickCheck = Ticked(*quick_);
  record->AllFiles = Ticked(*all_files_);
  record->FileTypes = file_types;
  record->Exclude = exclude;
  record->TargetPath = PathFromQt(target_->text());
  record->RunNow = Ticked(*run_now_);
  record->Watch = Ticked(*watch_);
  // Set just before accept, so OkFlag is true only on this path.
  ok_ = true;
  accept();
}

std::vector<std::string> FrmProject::ExcludeLines() const {
  std::vector<std::string> patterns;
  // Splits on '\n' only. For example, "*.tmp\n\n  \n cache " gives two patterns: "*.tmp", and "
  // cache " with its spaces.
  for (const QString& line : exclude_->toPlainText().split('\n')) {
    // A blank line only spaces the list out; every other line is a pattern exactly as typed.
    if (!line.trimmed().isEmpty()) patterns.push_back(line.toStdString());
  }
  return patterns;
}

void FrmProject::Browse(QLineEdit& field) {
  BrowseInto(field, this, chooser_);
}

void FrmProject::Help() {
  // With no callback, Help does nothing. The context passed is always kHelpContext.
  if (help_) help_(kHelpContext);
}

// The window id is used directly as the index into Projects(). exec blocks until the dialog
// closes, and the flag is read before the dialog on the stack is destroyed.
bool ShowProjectDialog(int window_id, QWidget* parent, Prompter& prompter, FolderChooser chooser,
                       std::function<void(int)> help) {
  FrmProject dialog(prompter, std::move(chooser), std::move(help), parent);
  dialog.setProjectIndex(window_id);
  dialog.LoadProject();
  dialog.exec();
  return dialog.OkFlag();
}

}  // namespace bw
