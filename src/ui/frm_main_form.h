// The program's one top-level window: menus, toolbars, the search bar, the status panes and one
// tabbed document per open project. Every tool is an action named by its key, and every click
// goes through one dispatcher by key into the command table (main_command.h).
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolBar>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/prompter.h"
#include "project/project_file.h"
#include "storage/app_settings.h"
#include "ui/frm_syncronize.h"
#include "ui/main_command.h"
#include "ui/search_bar.h"

namespace bw {

class FrmContents;
class Frm_Progress;
class MainFormTrayHost;
class QtTrayIcon;
class StartPage;
class TrayController;

// The windows the main window opens for its commands. The program uses the real dialogs; tests
// put functions in their place, so no test waits on a modal window.
struct WindowDialogs {
  // The project dialog over Projects()[window id]; true after OK.
  std::function<bool(int window_id)> project;
  // The synchronisation dialog over Projects()[window id]: after OK the source paths of the
  // actions the user unticked, nullopt after Cancel.
  std::function<std::optional<std::set<std::string>>(int window_id)> sync;
  // The options dialog.
  std::function<void()> options;
  // The help topic of a context number.
  std::function<void(int context)> help;
  std::function<void()> about;
  // The summary after an automatic check, as the five counts joined by "|".
  std::function<void(const std::string& summary)> popup;
};

class FrmMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // The collaborators outlive the window; tests pass fakes.
  FrmMainForm(SettingsStore& settings, Prompter& prompter, DocumentOpener& opener,
              QWidget* parent = nullptr);
  ~FrmMainForm() override;

  // Replaces the file dialogs (tests): returns the chosen path, "" for cancel.
  void SetFileChooser(std::function<std::string(bool save)> chooser) {
    chooser_ = std::move(chooser);
  }

  WindowDialogs& Dialogs() { return dialogs_; }
  // What the synchronisation dialog of the project `window_id` plans with: the state of its
  // window as it is now. Empty when no window shows the project or no check has run there.
  SyncPreviewFunction SyncPreviewOf(int window_id);
  void ShowSummaryPopup(const std::string& summary) {
    if (dialogs_.popup) dialogs_.popup(summary);
  }

  // Runs the command of a tool key; `argument` is the path of a Recentfile entry. A key no
  // command owns does nothing.
  void Dispatch(const QString& key, const QString& argument = QString());
  // The command table, one row per command; defined in main_command.cpp.
  static std::span<const MainCommand> Commands();
  // The row owning a key; null when none does.
  static const MainCommand* FindCommand(const QString& key);

  // Start-up calls this once the window shows: when the settings file was damaged, says that the
  // defaults are in use and that the file is kept until the options are saved or reset.
  void TellSettingsFileProblem();

  FrmContents* NewWindow();
  void NewProject();
  // Opens a project file ("" asks for one). False when nothing was opened.
  bool OpenProject(const std::string& path);
  // Open as the recent-files entries and the Open command do it, with the recent list kept.
  bool OpenPath(const std::string& path);
  // The projects the program was started with, each as OpenPath opens it: one that cannot be
  // opened is told and the others still open. Returns how many opened.
  int OpenProjects(const std::vector<std::string>& paths);

  // Inside this class the name CommandMode is the function below, so the type is spelt bw::.
  void UpdateCommandStates(bw::CommandMode mode);
  bw::CommandMode CommandMode() const { return mode_; }
  int ActiveWindowID() const;
  FrmContents* ActiveContents() const;
  void SetPaneText(const std::string& text, const std::string& pane);
  void SetStatusText(bool show, const std::string& text);
  // The status bar's progress pane "mProgress": how far the running task is, 0 to 100.
  void SetTaskPercent(int percent);
  int TaskPercent() const { return progress_pane_->value(); }
  int SearchField() const;
  void RestoreMainWindow();
  // Asks every project's running task to stop (the Stop command, and Exit during a task).
  void StopTasks();
  void ToggleSearchBar();
  void RefreshSearchButtons();
  void SyncFilterChecks();
  // The window's last reported state is minimised (hidden in the notification area counts).
  bool IsMinimised() const;
  TrayController& Tray() { return *tray_; }
  // Every button of `dialog` captioned like the OK text gets a bold font.
  static void BoldOkButton(QWidget& dialog);

  // The floating task pane "dRunner" around a progress window, and its removal.
  void ShowTaskPane(Frm_Progress* progress, bool visible);
  void EndRun();
  // Takes the pane off the screen while its task goes on.
  void HideTaskPane();

  // The disk a check reads (tests put a fake in front of the real one).
  void SetFileSystem(FileSystem& fs) { fs_ = &fs; }
  FileSystem& Fs() { return *fs_; }
  SettingsStore& Settings() { return settings_; }
  Prompter& prompter() { return prompter_; }
  DocumentOpener& opener() { return opener_; }
  ProjectFileHost& FileHost();
  std::string ChooseProjectFile(bool save);

  // The tool of a key (null when there is none); for tests and the tray.
  QAction* Tool(const QString& key) const;
  QMenu* TrayMenu() const { return tray_menu_; }
  QMdiSubWindow* DocumentWindow(const QString& key) const;
  std::vector<QMdiSubWindow*> DocumentWindows() const { return documents_; }
  QLineEdit* SearchBox() const;
  QComboBox* SearchFilter() const;
  bw::SearchBar* SearchBar() const { return search_bar_; }
  QMenu* FilterList() const { return filter_menu_; }
  QMenu* RecentMenu() const { return recent_menu_; }
  // Shown in place of the documents while none is open.
  StartPage* Start() const { return start_page_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class FileHostImpl;

  void InitialiseDockstudio();
  // Takes the keys of the command table off the tools of a document's own window menu.
  void ReleaseCommandKeys(QMdiSubWindow& window) const;
  QAction* AddTool(const MainCommand& command, const char* key, bool with_shortcut);
  // Enables and shows the tools as their rows' rules say; with `only`, just the rows under it.
  void ApplyCommandRules(std::optional<CommandRule> only = std::nullopt);
  void FillRecentFiles();
  void SaveSettingsFile();
  void ProjectSaved(const std::string& path);
  // Asks about unsaved changes before a document closes; false keeps it open.
  bool QueryClose(FrmContents& contents);
  // A step of the search (the bar's keys, Back, Forward) in the active project's list.
  void SearchFromBox(bool backward);
  // Lists only the search bar's hits in the active project, or every row, as the bar says.
  void ApplyHitsFilter();
  void InstallDialogs();
  void EditProject(FrmContents& contents);
  void EditSync(FrmContents& contents);
  void EditOptions();
  void UpdateDocumentTitle(QMdiSubWindow* window);
  // The window's own title: the active project's file name, marked while it has unsaved changes.
  void UpdateWindowTitle();
  // The start page while no document is open, the documents otherwise.
  void ShowStartPageWhenEmpty();

  SettingsStore& settings_;
  Prompter& prompter_;
  DocumentOpener& opener_;
  std::function<std::string(bool)> chooser_;
  WindowDialogs dialogs_;
  std::function<void()> update_check_;
  FileSystem* fs_ = &RealFileSystem();
  std::unique_ptr<FileHostImpl> file_host_;

  QStackedWidget* central_ = nullptr;
  StartPage* start_page_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  std::vector<QMdiSubWindow*> documents_;   // open project windows, in creation order
  QMdiSubWindow* last_document_ = nullptr;  // the last one activated; may be closed since
  std::map<QString, QAction*> tools_;
  QMenu* file_menu_ = nullptr;
  QMenu* project_menu_ = nullptr;
  QMenu* help_menu_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QMenu* web_menu_ = nullptr;
  QMenu* filter_menu_ = nullptr;
  QMenu* tray_menu_ = nullptr;
  QToolBar* standard_bar_ = nullptr;
  bw::SearchBar* search_bar_ = nullptr;
  std::map<std::string, QLabel*> panes_;
  std::vector<QWidget*> count_panes_;  // the count panes with their pictures
  QProgressBar* progress_pane_ = nullptr;
  QDockWidget* runner_ = nullptr;
  int window_counter_ = 0;
  bw::CommandMode mode_ = bw::CommandMode::NoProject;
  // Exit was chosen during a task and the user agreed to stop it: the window closes once it ends.
  bool quit_after_task_ = false;
  // Destroyed in reverse order: the controller before its host and icon.
  std::unique_ptr<QtTrayIcon> tray_icon_;
  std::unique_ptr<MainFormTrayHost> tray_host_;
  std::unique_ptr<TrayController> tray_;
};

}  // namespace bw
