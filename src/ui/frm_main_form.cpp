#include "ui/frm_main_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "project/project_definition.h"
#include "text/lang_text.h"
#include "text/problem_text.h"
#include "ui/chtml_help.h"
#include "ui/cls_notifyer.h"
#include "ui/document_frame.h"
#include "ui/frm_about.h"
#include "ui/frm_contents.h"
#include "ui/frm_option.h"
#include "ui/frm_progress.h"
#include "ui/frm_project.h"
#include "ui/frm_syncronize.h"
#include "ui/image_list.h"
#include "ui/main_form_tray_host.h"
#include "ui/program_icon.h"
#include "ui/qt_path.h"
#include "ui/search_bar.h"
#include "ui/start_page.h"
#include "ui/tray_controller.h"
#include "ui/tray_icon.h"
#include "ui/update_check.h"

namespace bw {

namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

// "Desc (*.a)|*.a|..." as the file dialog wants it: "Desc (*.a);;...".
QString DialogFilter(const std::string& table_filter) {
  const QStringList parts = QString::fromStdString(table_filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    const QString pattern = QString(parts[i + 1]).replace(';', ' ').trimmed();
    if (!desc.contains('(')) desc += " (" + pattern + ")";
    filters << desc;
  }
  if (filters.isEmpty()) filters << QString::fromStdString(table_filter);
  return filters.join(";;");
}

QString DefaultSuffix(const std::string& table_filter) {
  const QStringList parts = QString::fromStdString(table_filter).split('|');
  if (parts.size() < 2) return QString();
  QString pattern = parts[1].split(';').first().trimmed();
  const qsizetype dot = pattern.lastIndexOf('.');
  return dot < 0 ? QString() : pattern.mid(dot + 1);
}

// A toolbar's buttons take no keyboard focus of their own: without it Tab never reaches them.
void ReachByTab(QToolBar& bar) {
  for (QAction* action : bar.actions()) {
    if (QWidget* widget = bar.widgetForAction(action)) {
      if (qobject_cast<QToolButton*>(widget)) widget->setFocusPolicy(Qt::TabFocus);
    }
  }
}

}  // namespace

class FrmMainForm::FileHostImpl final : public ProjectFileHost {
 public:
  explicit FileHostImpl(FrmMainForm& main) : main_(main) {}
  std::string ChooseProjectFile(bool save) override { return main_.ChooseProjectFile(save); }
  void ProjectSaved(const std::string& path) override { main_.ProjectSaved(path); }

 private:
  FrmMainForm& main_;
};

FrmMainForm::FrmMainForm(SettingsStore& settings, Prompter& prompter, DocumentOpener& opener,
                         QWidget* parent)
    : QMainWindow(parent),
      settings_(settings),
      prompter_(prompter),
      opener_(opener),
      file_host_(std::make_unique<FileHostImpl>(*this)) {
  setObjectName("FrmMainForm");
  setWindowTitle(QString::fromStdString(AppTitle()));
  setWindowIcon(ProgramIcon());
  resize(1000, 650);

  central_ = new QStackedWidget(this);
  start_page_ = new StartPage(central_);
  mdi_ = new QMdiArea(central_);
  mdi_->setObjectName("DockStudio1");
  mdi_->setViewMode(QMdiArea::TabbedView);
  mdi_->setTabsClosable(true);
  mdi_->setTabsMovable(true);
  mdi_->setDocumentMode(true);
  // The document tabs take the keyboard too: the arrow keys then switch projects.
  if (auto* tabs = mdi_->findChild<QTabBar*>()) tabs->setFocusPolicy(Qt::TabFocus);
  central_->addWidget(start_page_);
  central_->addWidget(mdi_);
  setCentralWidget(central_);
  start_page_->setFocus();  // a keyboard user starts on its first choice
  connect(start_page_, &StartPage::newRequested, this, [this] { Dispatch("mNew"); });
  connect(start_page_, &StartPage::openRequested, this, [this] { Dispatch("mOpen"); });
  connect(start_page_, &StartPage::recentRequested, this,
          [this](const QString& path) { Dispatch("Recentfile", path); });
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    if (window) last_document_ = window;
    if (mode_ != bw::CommandMode::Running) {
      UpdateCommandStates(documents_.empty() ? bw::CommandMode::NoProject : bw::CommandMode::Idle);
    }
    UpdateWindowTitle();
    if (FrmContents* active = ActiveContents()) {
      active->ShowOnlyHits(search_bar_->HitsFilter());
      active->countItems();
    }
  });

  InitialiseDockstudio();
  tray_icon_ = std::make_unique<QtTrayIcon>();
  tray_icon_->SetContextMenu(tray_menu_);
  tray_host_ = std::make_unique<MainFormTrayHost>(*this);
  tray_ = std::make_unique<TrayController>(*tray_host_, *tray_icon_);
  InstallDialogs();
  settings_.LoadSettings();
  FillRecentFiles();
  UpdateCommandStates(bw::CommandMode::NoProject);
}

FrmMainForm::~FrmMainForm() {
  // The popup's click comes back to this window; the help viewer speaks through its prompter.
  DiscardSummaryPopup();
  EndHelp();
  // Content windows talk to this window while they go; take them down first, with no signal
  // reaching a half-destroyed window.
  disconnect(mdi_, nullptr, this, nullptr);
  const std::vector<QMdiSubWindow*> windows = std::move(documents_);
  documents_.clear();
  for (QMdiSubWindow* window : windows) {
    window->removeEventFilter(this);
    delete window;
  }
}

ProjectFileHost& FrmMainForm::FileHost() {
  return *file_host_;
}

QAction* FrmMainForm::AddTool(const MainCommand& command, const char* key, bool with_shortcut) {
  std::string caption = command.caption ? LangText(command.caption) : std::string();
  if (command.app_name) caption = ReplaceAppName(caption);
  auto* action = new QAction(QString::fromStdString(caption), this);
  const QString name = QString::fromLatin1(key);
  action->setObjectName(name);
  if (command.image) action->setIcon(ImageIcon(QString::fromLatin1(command.image)));
  if (command.shortcut) {
    const QKeySequence sequence(QString::fromLatin1(command.shortcut), QKeySequence::PortableText);
    if (with_shortcut) action->setShortcut(sequence);
    // Every tool of the command names the key, the toolbar's too, whose buttons show no shortcut.
    action->setToolTip(action->text().remove('&') + " (" +
                       sequence.toString(QKeySequence::NativeText) + ")");
  }
  action->setCheckable(command.checkable);
  connect(action, &QAction::triggered, this, [this, name] { Dispatch(name); });
  tools_[name] = action;
  return action;
}

void FrmMainForm::ReleaseCommandKeys(QMdiSubWindow& window) const {
  // The document's window menu closes on Ctrl+W as well; with two owners a key does nothing, and
  // the Close command asks about unsaved changes all the same.
  QMenu* menu = window.systemMenu();
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    QList<QKeySequence> keys = action->shortcuts();
    keys.removeIf([this](const QKeySequence& key) {
      return std::any_of(tools_.begin(), tools_.end(),
                         [&key](const auto& tool) { return tool.second->shortcut() == key; });
    });
    action->setShortcuts(keys);
  }
}

QAction* FrmMainForm::Tool(const QString& key) const {
  auto it = tools_.find(key);
  return it == tools_.end() ? nullptr : it->second;
}

void FrmMainForm::InitialiseDockstudio() {
  for (const MainCommand& command : Commands()) {
    if (command.per_entry) continue;  // FillRecentFiles makes those, one per file
    bool first = true;
    for (const char* key : command.keys) {
      if (!key) continue;
      AddTool(command, key, first);
      first = false;
    }
  }

  // Menus, toolbars and the tray menu arrange the tools; the table above defines them.
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu");
  bar->setAccessibleName(Text("TXT_MAINMENU"));
  file_menu_ = bar->addMenu(Text("TXT_File"));
  file_menu_->setObjectName("mFile");
  file_menu_->addAction(Tool("mNew"));
  file_menu_->addAction(Tool("mOpen"));
  file_menu_->addAction(Tool("mSave"));
  file_menu_->addAction(Tool("mSaveAs"));
  recent_menu_ = file_menu_->addMenu(Text("TXT_Recentfiles"));
  recent_menu_->setObjectName("MnuRecent");
  tools_["MnuRecent"] = recent_menu_->menuAction();
  recent_menu_->menuAction()->setObjectName("MnuRecent");
  file_menu_->addAction(Tool("mClose"));
  file_menu_->addAction(Tool("mOptions"));
  file_menu_->addAction(Tool("mExit"));

  // What works on the active project, so that each of it has a menu entry showing its shortcut.
  project_menu_ = bar->addMenu(Text("TXT_PROJECTMENU"));
  project_menu_->setObjectName("mProject");
  for (const char* key : {"tRun", "tStop", "tRefresh", "tProject"}) {
    project_menu_->addAction(Tool(key));
  }
  project_menu_->addSeparator();
  project_menu_->addAction(Tool("tSearch"));
  // The display filters as a submenu: the same tool as the toolbar's drop-down.
  project_menu_->addAction(Tool("tShowAll"));

  help_menu_ = bar->addMenu(Text("TXT_Help"));
  help_menu_->setObjectName("Help");
  help_menu_->addAction(Tool("mnu_Help"));
  web_menu_ = help_menu_->addMenu(Text("frmmnuweb1"));
  web_menu_->setObjectName("MnuWeb");
  web_menu_->menuAction()->setObjectName("MnuWeb");
  tools_["MnuWeb"] = web_menu_->menuAction();
  for (const char* key : {"Webpage1", "Webpage2", "Report", "Webpage4", "Webpage3"}) {
    web_menu_->addAction(Tool(key));
  }
  help_menu_->addAction(Tool("mnu_About"));

  // The filter list behind the "Display filter" drop-down.
  filter_menu_ = new QMenu(this);
  filter_menu_->setObjectName("mPopup");
  for (const char* key : {"tShow0", "tShow1", "tShow2", "tShow3", "tShow5", "tShow4"}) {
    filter_menu_->addAction(Tool(key));
  }
  Tool("tShowAll")->setMenu(filter_menu_);

  // Toolbar "Standard".
  standard_bar_ = addToolBar("Standard");
  standard_bar_->setObjectName("Standard");
  standard_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  standard_bar_->setIconSize(QSize(20, 20));
  for (const char* key : {"tNew", "tOpen", "tSave", "tRun", "tRefresh", "tProject", "tSearch",
                          "tShowAll", "tOption", "tHelp"}) {
    standard_bar_->addAction(Tool(key));
  }
  if (auto* button = qobject_cast<QToolButton*>(standard_bar_->widgetForAction(Tool("tShowAll")))) {
    button->setPopupMode(QToolButton::InstantPopup);
  }
  ReachByTab(*standard_bar_);

  // Search bar "Search", shown and hidden as a whole.
  addToolBarBreak();
  search_bar_ = new bw::SearchBar(Tool("tSearchBack"), Tool("tSearchForward"), this);
  addToolBar(search_bar_);
  ReachByTab(*search_bar_);
  search_bar_->hide();
  connect(search_bar_, &bw::SearchBar::stepRequested, this,
          [this](bool backward) { SearchFromBox(backward); });
  connect(search_bar_, &bw::SearchBar::closeRequested, this, [this] {
    if (!search_bar_->isHidden()) ToggleSearchBar();
  });
  connect(search_bar_, &bw::SearchBar::hitsFilterChanged, this, [this] { ApplyHitsFilter(); });
  connect(search_bar_->Box(), &QLineEdit::textChanged, this, [this] { RefreshSearchButtons(); });
  connect(search_bar_, &QToolBar::visibilityChanged, this, [this](bool visible) {
    Tool("tSearch")->setChecked(visible);
    ApplyHitsFilter();
  });

  // The tray menu (the notification-area icon shows it).
  tray_menu_ = new QMenu(this);
  tray_menu_->setObjectName("popTray");
  for (const char* key :
       {"mnu_About", "tMaximize", "tRun", "tStop", "tRefresh", "tOption", "mExit"}) {
    tray_menu_->addAction(Tool(key));
  }

  // Status bar "mStatus".
  QStatusBar* status = statusBar();
  status->setObjectName("mStatus");
  auto* desc = new QLabel(status);
  desc->setObjectName("mDesc");
  desc->setMinimumWidth(200);
  status->addWidget(desc, 1);
  panes_["mDesc"] = desc;
  progress_pane_ = new QProgressBar(status);
  progress_pane_->setObjectName("mProgress");
  progress_pane_->setRange(0, 100);
  progress_pane_->setValue(0);
  progress_pane_->setMaximumWidth(100);
  progress_pane_->setMaximumHeight(14);
  progress_pane_->setTextVisible(false);
  status->addPermanentWidget(progress_pane_);
  const struct {
    const char* key;
    const char* text;
    const char* image;
    const char* hint;
  } kPanes[] = {
      {"mTotal", "0", nullptr, "TXT_FILES_TOTAL"},
      {"mDate", "", nullptr, "TXT_LASTTIMERUNNED"},
      {"mNothing", "0", "pGray", "TXT_NO_CHANGE"},
      {"mChanged", "0", "pBlue", "TXT_EDIT_FILES"},
      {"mAdded", "0", "pGreen", "TXT_ADDED_FILES"},
      {"mDeleted", "0", "pRed", "TXT_DELETED_FILES"},
      {"mDublicates", "0", "pMagenta", "TXT_DUPLICATED_FILES"},
  };
  for (const auto& p : kPanes) {
    if (p.image) {
      auto* icon = new QLabel(status);
      icon->setPixmap(ImageIcon(p.image).pixmap(12, 12));
      icon->setToolTip(Text(p.hint));
      status->addPermanentWidget(icon);
      count_panes_.push_back(icon);
    }
    auto* label = new QLabel(p.text, status);
    label->setObjectName(p.key);
    label->setToolTip(Text(p.hint));
    // Room for a million-file count, so the panes do not shift as the numbers grow.
    label->setMinimumWidth(
        label->fontMetrics().horizontalAdvance(p.image ? "0000000" : "00000000"));
    status->addPermanentWidget(label);
    panes_[p.key] = label;
    count_panes_.push_back(label);
  }
}

void FrmMainForm::FillRecentFiles() {
  // The entries are the tools of the "Recentfile" row.
  recent_menu_->clear();
  std::vector<std::string> recent;
  for (const auto& entry : settings_.RecentFiles().getFileList()) {
    if (entry->Key.empty()) continue;
    recent.push_back(entry->Key);
    const QString path = PathToQt(entry->Key);
    QAction* action = recent_menu_->addAction(path);
    action->setObjectName("Recentfile");
    action->setData(path);
    connect(action, &QAction::triggered, this, [this, path] { Dispatch("Recentfile", path); });
  }
  start_page_->SetRecentFiles(recent);
  UpdateCommandStates(mode_);
}

void FrmMainForm::SaveSettingsFile() {
  // Refused by the store while the file is damaged: only the options dialog replaces it.
  settings_.SaveSettings(settings_.AppSettings());
}

void FrmMainForm::TellSettingsFileProblem() {
  if (settings_.FileState() != bw::SettingsFileState::Damaged) return;
  const std::string text =
      ReplacePlaceholder(LangText("TXT_SETTINGS_DAMAGED"), "%FILE%", settings_.SettingsFilePath());
  ShowMessage(prompter_, ReplaceAppName(text), {}, MessageButtons::Ok, MessageIcon::Exclamation);
}

void FrmMainForm::ProjectSaved(const std::string& path) {
  settings_.RecentFiles().AddFile(path);
  settings_.RecentFiles().SelectFile(path);
  FillRecentFiles();
  SaveSettingsFile();
  for (QMdiSubWindow* window : documents_) UpdateDocumentTitle(window);
}

std::string FrmMainForm::ChooseProjectFile(bool save) {
  if (chooser_) return chooser_(save);
  const std::string table = ReplaceAppName(LangText("TXT_FILTER"));
  QFileDialog dialog(this, Text(save ? "TXT_TITLESAVE" : "TXT_TITLEOPEN"));
  dialog.setNameFilter(DialogFilter(table));
  dialog.setDefaultSuffix(DefaultSuffix(table));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return PathFromQt(dialog.selectedFiles().first());
}

FrmContents* FrmMainForm::NewWindow() {
  auto* contents = new FrmContents(*this);
  ++window_counter_;
  const int id = window_counter_;
  const QString key = QString::number(id) + "Document";
  auto* window = new DocumentFrame;
  window->setWidget(contents);
  mdi_->addSubWindow(window);
  window->setObjectName(key);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->installEventFilter(this);
  ReleaseCommandKeys(*window);
  documents_.push_back(window);
  ShowStartPageWhenEmpty();
  connect(contents, &FrmContents::taskRunning, this, [this](bool running) {
    // Queued: the task's caller finishes before the window closes under it.
    if (!running && quit_after_task_) QTimer::singleShot(0, this, [this] { close(); });
  });
  contents->Initialise(key, key, id);
  UpdateDocumentTitle(window);
  window->showMaximized();
  mdi_->setActiveSubWindow(window);
  // Before the main window is active nothing is activated; the new document is still the one the
  // commands are for.
  last_document_ = window;
  return contents;
}

void FrmMainForm::UpdateDocumentTitle(QMdiSubWindow* window) {
  auto* contents = qobject_cast<FrmContents*>(window->widget());
  if (!contents) return;
  const std::string& file = contents->State().record.ProjectFile;
  QString title = file.empty()
                      ? QString::number(contents->WindowID()) + " - " + Text("TXT_NEW").remove('&')
                      : QFileInfo(PathToQt(file)).fileName();
  if (contents->State().record.Modified) title += " *";
  window->setWindowTitle(title);
  window->setToolTip(PathToQt(file));
  UpdateWindowTitle();
}

void FrmMainForm::UpdateWindowTitle() {
  const FrmContents* active = ActiveContents();
  const QString app = QString::fromStdString(AppTitle());
  if (!active) {
    setWindowTitle(app);
    setWindowModified(false);
    return;
  }
  const std::string& file = active->State().record.ProjectFile;
  // An unsaved project is named as its tab names it.
  const QString name =
      file.empty() ? QString::number(active->WindowID()) + " - " + Text("TXT_NEW").remove('&')
                   : QFileInfo(PathToQt(file)).fileName();
  // "[*]" is where Qt shows the mark while the window is modified; a name's own "[*]" is doubled.
  setWindowTitle(QString(name).replace("[*]", "[*][*]") + "[*] - " + app);
  setWindowModified(active->State().record.Modified);
}

void FrmMainForm::ShowStartPageWhenEmpty() {
  QWidget* shown = documents_.empty() ? static_cast<QWidget*>(start_page_) : mdi_;
  if (central_->currentWidget() == shown) return;
  central_->setCurrentWidget(shown);
  if (shown == start_page_) start_page_->setFocus();
}

void FrmMainForm::NewProject() {
  FrmContents* contents = NewWindow();
  ProjectDefinition& record = contents->State().record;
  record = ProjectDefinition{};
  record.Modified = true;
  record.AllFiles = true;
  UpdateCommandStates(bw::CommandMode::Idle);
  contents->showFilter(FileView::All);
  UpdateDocumentTitle(DocumentWindow(contents->DockKey()));
  if (!settings_.AppSettings().PROWIN || !dialogs_.project) return;
  if (!dialogs_.project(contents->WindowID())) return;
  UpdateDocumentTitle(DocumentWindow(contents->DockKey()));
  contents->UpdateWatching();
  if (contents->State().record.RunNow) contents->RunSync();
}

bool FrmMainForm::OpenProject(const std::string& path) {
  LoadedProject loaded;
  const ProjectFileOutcome read = ReadProjectFile(path, *file_host_, Fs(), loaded);
  if (read.status == ProjectFileStatus::Failed) {
    ShowProblem(prompter_, read.problem);
  }
  if (!read.done()) return false;
  FrmContents* contents = NewWindow();
  SetStatusText(true, LangText("TXT_ADDING_FILES"));
  contents->AddLoadedFiles(std::move(loaded.files));
  contents->State().record = std::move(loaded.record);
  contents->showFilter(FileView::All);
  SetStatusText(false, {});
  settings_.RecentFiles().SelectFile(loaded.path);
  UpdateDocumentTitle(DocumentWindow(contents->DockKey()));
  contents->UpdateWatching();
  return true;
}

int FrmMainForm::OpenProjects(const std::vector<std::string>& paths) {
  int opened = 0;
  for (const std::string& path : paths) {
    if (OpenPath(path)) ++opened;
  }
  return opened;
}

bool FrmMainForm::OpenPath(const std::string& path) {
  const bool opened = OpenProject(path);
  if (!opened && !path.empty()) settings_.RecentFiles().DeleteFile(path);
  FillRecentFiles();
  SaveSettingsFile();
  if (opened) UpdateCommandStates(bw::CommandMode::Idle);
  return opened;
}

QMdiSubWindow* FrmMainForm::DocumentWindow(const QString& key) const {
  for (QMdiSubWindow* window : documents_) {
    if (window->objectName() == key) return window;
  }
  return nullptr;
}

FrmContents* FrmMainForm::ActiveContents() const {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  if (!active) active = mdi_->currentSubWindow();
  // The focus outside the documents (the search box, a toolbar) leaves none active; the document
  // last active is still the one the commands are for.
  if (!active) active = last_document_;
  for (QMdiSubWindow* window : documents_) {
    if (window == active) return qobject_cast<FrmContents*>(window->widget());
  }
  return nullptr;
}

int FrmMainForm::ActiveWindowID() const {
  const FrmContents* active = ActiveContents();
  return active ? active->WindowID() : 0;
}

void FrmMainForm::SetPaneText(const std::string& text, const std::string& pane) {
  auto it = panes_.find(pane);
  if (it != panes_.end()) it->second->setText(QString::fromStdString(text));
}

void FrmMainForm::SetStatusText(bool show, const std::string& text) {
  panes_["mDesc"]->setText(show ? QString::fromStdString(text) : QString());
}

void FrmMainForm::SetTaskPercent(int percent) {
  progress_pane_->setValue(std::clamp(percent, 0, 100));
}

QLineEdit* FrmMainForm::SearchBox() const {
  return search_bar_->Box();
}

QComboBox* FrmMainForm::SearchFilter() const {
  return search_bar_->Field();
}

int FrmMainForm::SearchField() const {
  return static_cast<int>(search_bar_->Query().field);
}

void FrmMainForm::RestoreMainWindow() {
  showNormal();
  raise();
  activateWindow();
  if (runner_) runner_->show();
}

void FrmMainForm::ToggleSearchBar() {
  const bool show = search_bar_->isHidden();
  if (show) {
    search_bar_->Open();
  } else {
    search_bar_->hide();
    // The keys go back to the list, on the row the search found.
    if (FrmContents* active = ActiveContents()) active->List()->setFocus(Qt::OtherFocusReason);
  }
  Tool("tSearch")->setChecked(show);
}

void FrmMainForm::ApplyHitsFilter() {
  if (FrmContents* active = ActiveContents()) active->ShowOnlyHits(search_bar_->HitsFilter());
}

void FrmMainForm::RefreshSearchButtons() {
  ApplyCommandRules(CommandRule::SearchText);
}

void FrmMainForm::SyncFilterChecks() {
  const FrmContents* active = ActiveContents();
  for (const MainCommand& command : Commands()) {
    if (!command.filter) continue;
    const bool shown = active && active->getFilter() == *command.filter;
    for (const char* key : command.keys) {
      if (key) Tool(key)->setChecked(shown);
    }
  }
}

void FrmMainForm::ApplyCommandRules(std::optional<CommandRule> only) {
  const FrmContents* active = ActiveContents();
  CommandContext context;
  context.mode = mode_;
  context.project_open = active != nullptr;
  context.modified = active && active->State().record.Modified;
  context.checked = active && active->State().record.Checked;
  context.search_text = !search_bar_->Box()->text().isEmpty();
  const bool duplicates = settings_.AppSettings().CHECKDOUBLE;
  for (const MainCommand& command : Commands()) {
    if (only && command.enabled != *only) continue;
    const bool enabled = CommandEnabled(command.enabled, context);
    if (command.per_entry) {
      // The recent files: the submenu itself is of no use while it is empty.
      for (QAction* entry : recent_menu_->actions()) entry->setEnabled(enabled);
      recent_menu_->menuAction()->setEnabled(enabled && !recent_menu_->actions().isEmpty());
      continue;
    }
    for (const char* key : command.keys) {
      if (!key) continue;
      QAction* tool = Tool(key);
      tool->setEnabled(enabled);
      tool->setVisible(duplicates || !command.needs_duplicates);
    }
  }
}

void FrmMainForm::UpdateCommandStates(bw::CommandMode mode) {
  mode_ = mode;
  ApplyCommandRules();
  // The search bar goes with its toggle.
  search_bar_->setEnabled(Tool("tSearch")->isEnabled());
  // Without a project the counts describe nothing, so their panes step aside.
  const bool no_project = mode == bw::CommandMode::NoProject;
  for (QWidget* pane : count_panes_) pane->setVisible(!no_project);
  SyncFilterChecks();
  ShowStartPageWhenEmpty();
  for (QMdiSubWindow* window : documents_) UpdateDocumentTitle(window);
  UpdateWindowTitle();
}

void FrmMainForm::BoldOkButton(QWidget& dialog) {
  const QString ok = Text("TXT_OK");
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (button->text() != ok) continue;
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
  }
}

void FrmMainForm::ShowTaskPane(Frm_Progress* progress, bool visible) {
  delete runner_;
  runner_ = new QDockWidget(progress->windowTitle(), this);
  runner_->setObjectName("dRunner");
  runner_->setFeatures(QDockWidget::NoDockWidgetFeatures);
  runner_->setAllowedAreas(Qt::NoDockWidgetArea);
  runner_->setWidget(progress);
  addDockWidget(Qt::BottomDockWidgetArea, runner_);
  runner_->setFloating(true);
  runner_->resize(325, 200);
  const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->geometry();
    runner_->move(area.x() + (area.width() - runner_->width()) / 2,
                  area.y() + (area.height() - runner_->height()) / 2);
  }
  runner_->setVisible(visible);
}

void FrmMainForm::HideTaskPane() {
  if (runner_) runner_->hide();
}

void FrmMainForm::EndRun() {
  if (!runner_) return;
  const bool had_keyboard = runner_->isActiveWindow();
  removeDockWidget(runner_);
  delete runner_;
  runner_ = nullptr;
  // The keyboard goes back to the window, so the next shortcut works without a click.
  if (had_keyboard && !IsMinimised()) activateWindow();
}

void FrmMainForm::InstallDialogs() {
  SetHelpHost(prompter_, opener_);
  dialogs_.help = [](int context) { ShowHelp(context); };
  dialogs_.about = [this] { ShowAbout(this, opener_); };
  update_check_ = [this] { CheckForUpdate(prompter_, opener_); };
  dialogs_.project = [this](int window_id) {
    return ShowProjectDialog(window_id, this, prompter_, {}, dialogs_.help);
  };
  dialogs_.sync = [this](int window_id) {
    return ShowSyncDialog(window_id, this, SyncPreviewOf(window_id), {}, dialogs_.help);
  };
  dialogs_.options = [this] {
    ShowOptionsDialog(
        settings_, prompter_, {}, dialogs_.help, [this] { FillRecentFiles(); }, this);
  };
  dialogs_.popup = [this](const std::string& summary) {
    bw::ShowSummaryPopup(summary, settings_.AppSettings().SUMTIMEOUT,
                         [this] { tray_->PopupClicked(); });
  };
}

SyncPreviewFunction FrmMainForm::SyncPreviewOf(int window_id) {
  FrmContents* contents = nullptr;
  for (QMdiSubWindow* window : documents_) {
    auto* candidate = qobject_cast<FrmContents*>(window->widget());
    if (candidate && candidate->WindowID() == window_id) contents = candidate;
  }
  // Without a check result there is nothing to plan from, and the dialog says so.
  if (!contents || !contents->State().WorkingFromCheck) return {};
  // The dialog plans on a worker, and a worker may still be finishing a plan nobody waits for
  // after the dialog has closed and the window has gone on (with a check, say). So the worker
  // plans from a copy of the state of its own: the copy a synchronisation task makes.
  auto state = std::make_shared<const ProjectState>(contents->State().CopyForTask(true));
  return [state, &fs = Fs()](const std::string& target, const SyncRules& rules,
                             const StopToken& stop) {
    return FrmContents::PreviewSync(*state, fs, rules, target, &stop);
  };
}

bool FrmMainForm::IsMinimised() const {
  return tray_ ? tray_->LastWindowState() == TrayController::kMinimised : isMinimized();
}

void FrmMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && tray_) {
    tray_->WindowStateChanged(TrayController::StateOf(windowState()));
    // A task that started out of sight shows its pane once the window is back.
    if (!IsMinimised() && runner_ && runner_->isHidden()) runner_->show();
  }
}

void FrmMainForm::EditProject(FrmContents& contents) {
  // The dialog writes the window's own record (attached to Projects() under its id).
  if (!dialogs_.project || !dialogs_.project(contents.WindowID())) return;
  contents.State().record.Modified = true;
  UpdateCommandStates(bw::CommandMode::Idle);
  UpdateDocumentTitle(DocumentWindow(contents.DockKey()));
  contents.UpdateWatching();
  if (contents.State().record.RunNow) contents.RunSync();
}

void FrmMainForm::EditSync(FrmContents& contents) {
  // The rules and the target live in memory until the project is saved.
  if (!dialogs_.sync) return;
  std::optional<std::set<std::string>> left_out = dialogs_.sync(contents.WindowID());
  if (!left_out) return;
  contents.StartSync(false, std::move(*left_out));
}

void FrmMainForm::EditOptions() {
  if (dialogs_.options) dialogs_.options();
  // What the settings steer in this window: the recent files, the duplicates filter, and the
  // project folder shown or not in the rows.
  FillRecentFiles();
  UpdateCommandStates(mode_);
  if (mode_ != bw::CommandMode::Running) {
    for (QMdiSubWindow* window : documents_) {
      if (auto* contents = qobject_cast<FrmContents*>(window->widget())) {
        contents->showFilter(contents->getFilter());
      }
    }
  }
}

void FrmMainForm::SearchFromBox(bool backward) {
  FrmContents* active = ActiveContents();
  if (!active) return;
  if (backward) {
    active->FindPrevious();
  } else {
    active->FindNext();
  }
  RefreshSearchButtons();
}

void FrmMainForm::Dispatch(const QString& key, const QString& argument) {
  const MainCommand* command = FindCommand(key);
  if (!command || !command->run) return;
  command->run(CommandCall{*this, ActiveContents(), argument, *command});
}

bool FrmMainForm::QueryClose(FrmContents& contents) {
  // A window whose check is still running cannot go: the worker is using its project.
  if (mode_ == bw::CommandMode::Running) return false;
  const ProjectDefinition& record = contents.State().record;
  if (!record.Modified) return true;
  const std::string prompt = record.ProjectFile.empty()
                                 ? LangText("TXT_SAVE2")
                                 : LangText("txt_Save1") + " " + record.ProjectFile;
  switch (ShowMessage(prompter_, prompt, AppName(), MessageButtons::YesNoCancel,
                      MessageIcon::Question)) {
    case MessageAnswer::Cancel:
      return false;
    case MessageAnswer::Yes:
      return contents.Save(false, false);
    default:
      return true;
  }
}

bool FrmMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    auto* window = qobject_cast<QMdiSubWindow*>(watched);
    auto it = std::find(documents_.begin(), documents_.end(), window);
    if (window && it != documents_.end()) {
      auto* contents = qobject_cast<FrmContents*>(window->widget());
      if (contents && !QueryClose(*contents)) {
        event->ignore();
        return true;
      }
      documents_.erase(it);
      window->removeEventFilter(this);
      if (contents) contents->AutomaticChecker(false);
      UpdateCommandStates(documents_.empty() ? bw::CommandMode::NoProject : bw::CommandMode::Idle);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void FrmMainForm::StopTasks() {
  // One task runs at a time, but not always the active project's: each window owns its stop
  // request, so every one is asked.
  for (QMdiSubWindow* window : documents_) {
    if (auto* contents = qobject_cast<FrmContents*>(window->widget())) contents->StopSync();
  }
}

void FrmMainForm::closeEvent(QCloseEvent* event) {
  if (mode_ == bw::CommandMode::Running) {
    // The task's worker uses the project and its loop is still on the stack below this event:
    // the window can only go once the task has unwound, so the close is tried again then.
    event->ignore();
    if (!quit_after_task_) {
      const MessageAnswer answer = ShowMessage(prompter_, LangText("TXT_STOP_TO_EXIT"), AppName(),
                                               MessageButtons::YesNo, MessageIcon::Question);
      if (answer != MessageAnswer::Yes) return;
      quit_after_task_ = true;
    }
    // Also a task that started after the answer (a synchronisation following a check) stops.
    StopTasks();
    return;
  }
  quit_after_task_ = false;
  const std::vector<QMdiSubWindow*> windows = documents_;
  for (QMdiSubWindow* window : windows) {
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace bw
