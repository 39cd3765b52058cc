// The windows driven through their keys on the offscreen platform. Every question is answered by
// a scripted prompter; no test waits on a real message box.
#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/document_opener.h"
#include "platform/thread_priority.h"
#include "platform/time_text.h"
#include "support/fake_change_watcher.h"
#include "support/faulty_file_system.h"
#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"
#include "sync/sync_roots.h"
#include "text/lang_text.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"
#include "ui/frm_progress.h"
#include "ui/frm_splash.h"
#include "ui/frm_syncronize.h"
#include "ui/orv_frame.h"
#include "ui/qt_progress_sink.h"
#include "ui/qt_prompter.h"
#include "ui/tray_controller.h"
#include "ui/ui_test_registry.h"

using bw::FrmContents;
using bw::FrmMainForm;
using bw::MessageAnswer;
using bw::test::RecordingPrompter;
using bw::test::TempTree;

namespace {

using bw::test::RecordingOpener;

// A disk on which file reads wait until `release` is set, so a task can be caught running. With
// `from_open` 2, a file is held only when it is opened the second time (a check reads each file
// once, then again only to compare duplicates byte by byte).
struct HeldDisk {
  bw::test::FaultyFileSystem fs;
  std::atomic<bool> reading{false};
  std::atomic<bool> release{false};
  std::map<std::string, int> opens;  // written by the worker only

  explicit HeldDisk(FrmMainForm& main, int from_open = 1) {
    fs.on_open = [this, from_open](const std::string& path) {
      if (++opens[path] < from_open) return;
      reading = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    main.SetFileSystem(fs);
  }
  ~HeldDisk() { release = true; }
};

// A main window over a settings file of its own.
struct Harness {
  QTemporaryDir dir;
  bw::SettingsStore settings{dir.filePath("setting.ini").toStdString(), bw::RealFileSystem()};
  RecordingPrompter prompter;
  RecordingOpener opener;
  std::unique_ptr<FrmMainForm> main;
  // What the dialogs were asked, in order ("project 1", "sync 2", "help 1", "popup 0|0|1|0|0"...).
  std::vector<std::string> dialogs;
  // What the project and synchronisation dialogs answer; they may also edit Projects() first.
  std::function<bool(int)> project_answer = [](int) { return false; };
  std::function<bool(int)> sync_answer = [](int) { return false; };
  // What the synchronisation dialog hands to the run after OK: the actions unticked.
  std::set<std::string> sync_left_out;

  explicit Harness(bool check_double = true) {
    bw::AppSettingsRecord record = settings.Defaults();
    record.CHECKDOUBLE = check_double;
    settings.SaveSettings(record);
    main = std::make_unique<FrmMainForm>(settings, prompter, opener);
    main->SetFileChooser([this](bool) { return dir.filePath("project.ssp").toStdString(); });
    bw::WindowDialogs& d = main->Dialogs();
    d.project = [this](int id) {
      dialogs.push_back("project " + std::to_string(id));
      return project_answer(id);
    };
    d.sync = [this](int id) -> std::optional<std::set<std::string>> {
      dialogs.push_back("sync " + std::to_string(id));
      if (!sync_answer(id)) return std::nullopt;
      return sync_left_out;
    };
    d.options = [this] { dialogs.push_back("options"); };
    d.help = [this](int context) { dialogs.push_back("help " + std::to_string(context)); };
    d.about = [this] { dialogs.push_back("about"); };
    d.popup = [this](const std::string& summary) { dialogs.push_back("popup " + summary); };
    main->show();
  }
  ~Harness() {
    // Unsaved projects would ask; the answers are No from here on.
    prompter.answers.assign(16, MessageAnswer::No);
    main.reset();
  }
  bool Enabled(const char* key) const { return main->Tool(key)->isEnabled(); }
  QString Pane(const char* key) const { return main->findChild<QLabel*>(key)->text(); }
  std::vector<std::string> RowNames(FrmContents& contents) const {
    std::vector<std::string> names;
    for (int row = 0; row < contents.Model()->rowCount(); ++row) {
      names.push_back(contents.Model()->DisplayName(row));
    }
    return names;
  }
  // A new project over `folder`, checked once.
  // Gives `contents` fake watchers, the last one made in `fake`, and a short quiet moment.
  static void WatchWithFakes(FrmContents* contents, bw::test::FakeChangeWatcher*& fake) {
    contents->SetWatcherFactory([&fake] {
      auto made = std::make_unique<bw::test::FakeChangeWatcher>();
      fake = made.get();
      return made;
    });
    contents->SetWatchQuiet(std::chrono::milliseconds(10));
  }

  FrmContents* CheckedProject(const std::string& folder) {
    main->Dispatch("tNew");
    FrmContents* contents = main->ActiveContents();
    contents->State().record.Path = folder;
    contents->State().record.IncludeSubfolders = true;
    main->Dispatch("tRun");
    return contents;
  }
};

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void windowKeysCountUpAndAreNeverReused();
  void commandStatesFollowTheMode();
  void duplicatesFilterShownOnlyWithDuplicateDetection();
  void dispatcherRunsTheToolOfAKey();
  void everyToolIsACommandOfTheTable();
  void closingAskesWithTheSaveTexts();
  void shutdownCancelledOnTheSecondProject();
  void checkRunsEndToEndAndFiltersByStatus();
  void namesWithOrWithoutTheProjectFolder();
  void saveAcceptsAndReopensFromRecentFiles();
  void saveThatDoesNotHappenChangesNothing();
  void cancelLeavesTheProjectAsItWas_data();
  void cancelLeavesTheProjectAsItWas();
  void cancelBeforeTheWorkStartsRunsNothing();
  void cancelDuringTheDuplicateComparisonIsHeard();
  void minimisingDuringARunHidesThePane();
  void messageBoxesAnswerAWorkerThread();
  void automaticCheckRunsAfterTheInterval();
  void automaticCheckShowsTheSummaryAndSynchronises();
  void automaticSynchronisationNeverAsks();
  void automaticCheckReadsAtIdlePriority();
  void watchingChecksWhatChangedAndSynchronises();
  void unattendedChecksWaitForADialog();
  void rescanAfterSaveAndSyncCopiesNothingAgain();
  void projectDialogOutcomes();
  void syncDialogOutcomes();
  void actionsUntickedInTheDialogAreLeftOut();
  void synchronisationRunsAsATask();
  void checkErrorsAreToldAndNothingIsDeletedAfter();
  void aReportThatCannotBeWrittenIsTold();
  void progressPaneCountsAndStages();
  void progressSinkMergesWorkerReports();
  void statusBarFollowsTheTask();
  void frameReportsItsClientArea();
  void okButtonsAreBold();
  void splashWaitIsInjectable();
};

void WindowsTest::windowKeysCountUpAndAreNeverReused() {
  Harness h;
  for (int i = 0; i < 3; ++i) h.main->Dispatch("tNew");
  std::vector<QString> keys;
  for (QMdiSubWindow* w : h.main->DocumentWindows()) keys.push_back(w->objectName());
  QCOMPARE(keys, (std::vector<QString>{"1Document", "2Document", "3Document"}));
  QCOMPARE(h.main->ActiveWindowID(), 3);

  h.prompter.answers = {MessageAnswer::No};
  QVERIFY(h.main->DocumentWindow("2Document")->close());
  h.main->Dispatch("mNew");
  keys.clear();
  for (QMdiSubWindow* w : h.main->DocumentWindows()) keys.push_back(w->objectName());
  QCOMPARE(keys, (std::vector<QString>{"1Document", "3Document", "4Document"}));
  QCOMPARE(h.main->ActiveWindowID(), 4);
  QVERIFY(bw::Projects()[4].AllFiles);
  QVERIFY(bw::Projects()[4].Modified);
}

void WindowsTest::commandStatesFollowTheMode() {
  Harness h;
  // No project.
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::NoProject);
  for (const char* on : {"tNew", "mNew", "tOpen", "mOpen", "tOption", "mOptions", "tHelp"}) {
    QVERIFY2(h.Enabled(on), on);
  }
  for (const char* off : {"tSave", "mSave", "mClose", "tRun", "tProject", "tSearch", "tShowAll",
                          "tRefresh", "tStop", "mSaveAs", "MnuRecent"}) {
    QVERIFY2(!h.Enabled(off), off);
  }
  QVERIFY(!h.main->SearchBar()->isEnabled());
  // The count panes have nothing to count without a project.
  QVERIFY(!h.main->findChild<QLabel*>("mTotal")->isVisible());

  // A new project, modified and never checked.
  h.main->Dispatch("tNew");
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::Idle);
  QVERIFY(h.main->findChild<QLabel*>("mTotal")->isVisible());
  for (const char* on :
       {"tNew", "tSave", "mSave", "mClose", "tRun", "tProject", "tSearch", "mSaveAs"}) {
    QVERIFY2(h.Enabled(on), on);
  }
  for (const char* off : {"tShowAll", "tRefresh", "tStop"}) QVERIFY2(!h.Enabled(off), off);
  QVERIFY(h.main->SearchBar()->isEnabled());
  QVERIFY(h.main->Tool("tShow4")->isChecked());  // a new window shows all files

  // While work runs only Save As and Stop stay usable.
  h.main->UpdateCommandStates(bw::CommandMode::Running);
  for (const char* off :
       {"tNew", "mNew", "tOpen", "mOpen", "tOption", "mOptions", "tHelp", "tSave", "mSave",
        "mClose", "tRun", "tProject", "tSearch", "tShowAll", "tRefresh"}) {
    QVERIFY2(!h.Enabled(off), off);
  }
  QVERIFY(h.Enabled("tStop"));
  QVERIFY(h.Enabled("mSaveAs"));
  QVERIFY(!h.main->SearchBar()->isEnabled());

  // Closing the last project returns to mode 0.
  h.main->UpdateCommandStates(bw::CommandMode::Idle);
  h.prompter.answers = {MessageAnswer::No};
  h.main->Dispatch("mClose");
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::NoProject);
  QVERIFY(!h.Enabled("mSaveAs"));
}

void WindowsTest::duplicatesFilterShownOnlyWithDuplicateDetection() {
  {
    Harness h(false);
    QVERIFY(!h.main->Tool("tShow5")->isVisible());
  }
  Harness h(true);
  QVERIFY(h.main->Tool("tShow5")->isVisible());
}

void WindowsTest::dispatcherRunsTheToolOfAKey() {
  Harness h;
  h.main->Dispatch("no such key");
  QVERIFY(h.main->DocumentWindows().empty());
  QVERIFY(h.prompter.shown.empty());

  // Clicking the toolbar's action goes through the same dispatcher.
  h.main->Tool("tNew")->trigger();
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));

  QVERIFY(h.main->SearchBar()->isHidden());
  h.main->Dispatch("tSearch");
  QVERIFY(!h.main->SearchBar()->isHidden());
  QVERIFY(h.main->Tool("tSearch")->isChecked());
  h.main->Dispatch("tSearch");
  QVERIFY(h.main->SearchBar()->isHidden());
  QVERIFY(!h.main->Tool("tSearch")->isChecked());

  h.main->Dispatch("Webpage1");
  h.main->Dispatch("Report");
  QCOMPARE(h.opener.opened.size(), size_t(2));
  QCOMPARE(h.opener.opened[0], bw::LangText("APPURL"));
  QVERIFY(h.opener.opened[1].rfind(bw::LangText("txtreportabug1") + "?software=", 0) == 0);
  QVERIFY(h.opener.opened[1].find("&ver=") != std::string::npos);

  // The dialog commands open their windows: help with the main window's topic.
  h.dialogs.clear();
  for (const char* key :
       {"tProject", "tRefresh", "tOption", "mOptions", "tHelp", "mnu_Help", "mnu_About"}) {
    h.main->Dispatch(key);
  }
  QCOMPARE(h.dialogs, (std::vector<std::string>{"project 1", "sync 1", "options", "options",
                                                "help 1", "help 1", "about"}));
  QVERIFY(h.prompter.shown.empty());
  // The update check asks first; No opens nothing.
  h.prompter.answers = {MessageAnswer::No};
  h.main->Dispatch("Webpage4");
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.opener.opened.size(), size_t(2));

  // Filters switch the view of the active project and move the check mark.
  h.main->Dispatch("tShow1");
  QCOMPARE(h.main->ActiveContents()->getFilter(), bw::FileView::New);
  QVERIFY(h.main->Tool("tShow1")->isChecked());
  QVERIFY(!h.main->Tool("tShow4")->isChecked());
  h.main->Dispatch("tShow0");
  QCOMPARE(h.main->ActiveContents()->getFilter(), bw::FileView::Unchanged);
  h.main->Dispatch("tShow5");
  QCOMPARE(h.main->ActiveContents()->getFilter(), bw::FileView::Duplicates);
  h.main->Dispatch("tShow4");
  QCOMPARE(h.main->ActiveContents()->getFilter(), bw::FileView::All);
}

void WindowsTest::everyToolIsACommandOfTheTable() {
  Harness h;
  // One row per key: a second row with the same key could never run.
  std::set<QString> keys;
  for (const bw::MainCommand& command : FrmMainForm::Commands()) {
    for (const char* key : command.keys) {
      if (!key) continue;
      QVERIFY2(keys.insert(key).second, key);
      if (command.per_entry) continue;
      QAction* tool = h.main->Tool(key);
      QVERIFY2(tool && tool->objectName() == key, key);
      QVERIFY2(command.run || tool->menu(), key);  // a click runs something or opens a menu
    }
  }

  // The layouts in their order; every tool placed there is a command's (or opens a submenu),
  // and every command's tool is placed somewhere a user can click it.
  const struct {
    QWidget* holder;
    QStringList keys;
  } layouts[] = {
      {h.main->findChild<QMenu*>("mFile"),
       {"mNew", "mOpen", "mSave", "mSaveAs", "MnuRecent", "mClose", "mOptions", "mExit"}},
      {h.main->findChild<QMenu*>("mProject"),
       {"tRun", "tStop", "tRefresh", "tProject", "tSearch", "tShowAll"}},
      {h.main->findChild<QMenu*>("Help"), {"mnu_Help", "MnuWeb", "mnu_About"}},
      {h.main->findChild<QMenu*>("MnuWeb"),
       {"Webpage1", "Webpage2", "Report", "Webpage4", "Webpage3"}},
      {h.main->findChild<QToolBar*>("Standard"),
       {"tNew", "tOpen", "tSave", "tRun", "tRefresh", "tProject", "tSearch", "tShowAll", "tOption",
        "tHelp"}},
      {h.main->SearchBar(), {"tSearchBack", "tSearchForward"}},
      {h.main->FilterList(), {"tShow0", "tShow1", "tShow2", "tShow3", "tShow5", "tShow4"}},
      {h.main->TrayMenu(),
       {"mnu_About", "tMaximize", "tRun", "tStop", "tRefresh", "tOption", "mExit"}},
  };
  const std::set<QString> submenus{"MnuRecent", "MnuWeb"};
  std::set<QString> placed;
  for (const auto& layout : layouts) {
    QVERIFY(layout.holder);
    QStringList order;
    for (QAction* action : layout.holder->actions()) {
      // The search box and its labels; the lines between groups.
      if (qobject_cast<QWidgetAction*>(action) || action->isSeparator()) continue;
      const QString key = action->objectName();
      order << key;
      if (submenus.count(key)) continue;
      QVERIFY2(FrmMainForm::FindCommand(key) && h.main->Tool(key) == action, qPrintable(key));
      placed.insert(key);
    }
    QCOMPARE(order, layout.keys);
  }
  for (const bw::MainCommand& command : FrmMainForm::Commands()) {
    for (const char* key : command.keys) {
      if (key && !command.per_entry) QVERIFY2(placed.count(key), key);
    }
  }
}

void WindowsTest::closingAskesWithTheSaveTexts() {
  Harness h;
  h.main->Dispatch("tNew");
  h.prompter.answers = {MessageAnswer::Cancel};
  h.main->Dispatch("mClose");
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt, bw::LangText("TXT_SAVE2"));
  QCOMPARE(h.prompter.shown[0].title, bw::AppName());
  QVERIFY(h.prompter.shown[0].buttons == bw::MessageButtons::YesNoCancel);
  QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::Question);

  h.main->ActiveContents()->State().record.ProjectFile = "/data/my project.ssp";
  h.prompter.answers = {MessageAnswer::No};
  h.main->Dispatch("mClose");
  QCOMPARE(h.prompter.shown.size(), size_t(2));
  QCOMPARE(h.prompter.shown[1].prompt, bw::LangText("txt_Save1") + " /data/my project.ssp");
  QVERIFY(h.main->DocumentWindows().empty());

  // Yes saves; a save that writes nothing (no file chosen) keeps the window open.
  h.main->Dispatch("tNew");
  h.main->SetFileChooser([](bool) { return std::string(); });
  h.prompter.answers = {MessageAnswer::Yes};
  h.main->Dispatch("mClose");
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));
}

void WindowsTest::shutdownCancelledOnTheSecondProject() {
  Harness h;
  h.main->Dispatch("tNew");
  h.main->Dispatch("tNew");
  h.prompter.answers = {MessageAnswer::No, MessageAnswer::Cancel};
  QVERIFY(!h.main->close());
  QVERIFY(h.main->isVisible());
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));
  QCOMPARE(h.main->DocumentWindows()[0]->objectName(), QString("2Document"));
  QCOMPARE(h.prompter.shown.size(), size_t(2));

  h.prompter.answers = {MessageAnswer::No};
  QVERIFY(h.main->close());
  QVERIFY(h.main->DocumentWindows().empty());
}

void WindowsTest::checkRunsEndToEndAndFiltersByStatus() {
  TempTree tree(
      {{"a.txt", "alpha"}, {"sub/b.txt", "bravo"}, {"sub/c.bin", "alpha"}, {"keep.txt", "same"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  QVERIFY(h.prompter.shown.empty());
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::Idle);
  QVERIFY(h.main->findChild<QDockWidget*>("dRunner") == nullptr);
  QVERIFY(h.Enabled("tShowAll"));  // checked now
  QVERIFY(h.Enabled("tRefresh"));
  QCOMPARE(h.Pane("mAdded"), QString("4"));
  QCOMPARE(h.Pane("mTotal"), QString("4"));
  QCOMPARE(h.Pane("mDublicates"), QString("2"));
  QVERIFY(h.Pane("mDate") != QString::fromStdString(bw::LangText("TXT_NOT_RUNNED")));

  // Accept as the baseline, then change the folder.
  QVERIFY(contents->Save());
  QVERIFY(!contents->State().record.Modified);
  tree.Write("a.txt", "alpha changed");
  tree.Write("new.txt", "new");
  std::filesystem::remove(tree.Path("sub/b.txt"));
  h.main->Dispatch("tRun");
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(h.Pane("mChanged"), QString("1"));
  QCOMPARE(h.Pane("mAdded"), QString("1"));
  QCOMPARE(h.Pane("mDeleted"), QString("1"));
  QCOMPARE(h.Pane("mNothing"), QString("2"));

  h.main->Dispatch("tShow1");
  QCOMPARE(h.RowNames(*contents), (std::vector<std::string>{"/new.txt"}));
  QCOMPARE(h.Pane("mTotal"), QString("1"));
  h.main->Dispatch("tShow2");
  QCOMPARE(h.RowNames(*contents), (std::vector<std::string>{"/a.txt"}));
  h.main->Dispatch("tShow3");
  QCOMPARE(h.RowNames(*contents), (std::vector<std::string>{"/sub/b.txt"}));
  h.main->Dispatch("tShow0");
  QCOMPARE(contents->Model()->rowCount(), 2);
  h.main->Dispatch("tShow4");
  QCOMPARE(contents->Model()->rowCount(), 5);

  // The deleted file shows its status icon; a header row of the duplicates view is bold.
  tree.Write("twin.txt", "same");
  h.main->Dispatch("tRun");
  h.main->Dispatch("tShow5");
  bw::FileListModel* model = contents->Model();
  QCOMPARE(model->rowCount(), 3);
  QVERIFY(model->IsGroupHeader(0));
  QVERIFY(model->data(model->index(0, 0), Qt::FontRole).value<QFont>().bold());
  QCOMPARE(model->DisplayName(0), "2 " + bw::LangText("TXT_DUBLICATES") + " 8 Bytes");
  QVERIFY(model->data(model->index(0, 0), Qt::DecorationRole).isNull());
  QVERIFY(!model->data(model->index(1, 0), Qt::DecorationRole).isNull());
  QCOMPARE(model->RowKey(0), "ROOT-" + model->RecordAt(1)->CRC);
}

void WindowsTest::namesWithOrWithoutTheProjectFolder() {
  TempTree tree({{"sub/a.txt", "alpha"}, {"empty.txt", ""}});
  for (bool include_root : {false, true}) {
    Harness h;
    bw::AppSettingsRecord record = h.settings.AppSettings();
    record.INCROOT = include_root;
    h.settings.SaveSettings(record);
    h.settings.LoadSettings();
    FrmContents* contents = h.CheckedProject(tree.root());
    bw::FileListModel* model = contents->Model();
    const int row = model->RowOfKey(tree.Path("sub/a.txt"));
    QVERIFY(row >= 0);
    QCOMPARE(model->DisplayName(row), include_root ? tree.Path("sub/a.txt") : "/sub/a.txt");
    QCOMPARE(model->data(model->index(row, 1), Qt::DisplayRole).toString(), QString("5 Bytes"));
    const int empty = model->RowOfKey(tree.Path("empty.txt"));
    QCOMPARE(model->data(model->index(empty, 1), Qt::DisplayRole).toString(), QString());
  }
}

void WindowsTest::saveAcceptsAndReopensFromRecentFiles() {
  TempTree tree({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  h.main->Dispatch("tSave");
  const std::string file = h.dir.filePath("project.ssp").toStdString();
  QVERIFY(std::filesystem::exists(file));
  QVERIFY(!h.Enabled("tSave"));
  QCOMPARE(contents->State().counts.New, int64_t(0));
  QCOMPARE(h.main->RecentMenu()->actions().size(), 1);
  QCOMPARE(h.main->RecentMenu()->actions()[0]->data().toString().toStdString(), file);
  QVERIFY(h.Enabled("MnuRecent"));
  // No project opens while a task runs.
  h.main->UpdateCommandStates(bw::CommandMode::Running);
  QVERIFY(!h.Enabled("MnuRecent"));
  QVERIFY(!h.main->RecentMenu()->actions()[0]->isEnabled());
  h.main->UpdateCommandStates(bw::CommandMode::Idle);
  QVERIFY(h.main->RecentMenu()->actions()[0]->isEnabled());

  // The recent entry opens the project in a new window with every stored file unchanged.
  h.main->RecentMenu()->actions()[0]->trigger();
  QCOMPARE(h.main->DocumentWindows().size(), size_t(2));
  FrmContents* reopened = h.main->ActiveContents();
  QVERIFY(reopened != contents);
  QCOMPARE(reopened->Model()->rowCount(), 2);
  QCOMPARE(h.Pane("mNothing"), QString("2"));
  QCOMPARE(reopened->State().record.ProjectFile, file);

  // A recent entry that cannot be opened says so, with the file and the reason, and leaves the
  // list.
  std::filesystem::remove(file);
  h.main->RecentMenu()->actions()[0]->trigger();
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt,
           bw::LangText("TXT_FILE_NOT_EXIST") + "\n\n" + file + ": No such file or directory");
  QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::Critical);
  QVERIFY(h.main->RecentMenu()->actions().isEmpty());
  QVERIFY(!h.Enabled("MnuRecent"));
}

// A save that fails or whose file choice is cancelled leaves the window, the project and the disk
// as they were; a failure says which file and why.
void WindowsTest::saveThatDoesNotHappenChangesNothing() {
  struct Case {
    const char* key;
    const char* chosen;  // what the file dialog answers for Save As
    bool fails;
  } cases[] = {
      {"tSave", "", true},
      {"mSaveAs", "other.ssp", true},
      {"mSaveAs", "", false},
  };
  for (const Case& c : cases) {
    TempTree tree({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
    bw::test::FaultyFileSystem fs;
    Harness h;
    FrmContents* contents = h.CheckedProject(tree.root());
    QVERIFY(contents->Save());
    const std::string saved = contents->State().record.ProjectFile;
    tree.Write("a.txt", "alpha changed");
    std::filesystem::remove(tree.Path("b.txt"));
    h.main->Dispatch("tRun");
    QVERIFY(contents->State().record.Modified);

    const std::string target = *c.chosen ? h.dir.filePath(c.chosen).toStdString() : saved;
    h.main->SetFileChooser([&](bool) { return *c.chosen ? target : std::string(); });
    fs.failing_writes.insert(target);
    h.main->SetFileSystem(fs);
    const std::string stats = contents->State().getStatString();
    const std::vector<std::string> rows = h.RowNames(*contents);
    const QString title = h.main->DocumentWindow(contents->DockKey())->windowTitle();
    const auto disk = bw::test::ListTree(h.dir.path().toStdString());

    h.main->Dispatch(c.key);
    QCOMPARE(contents->State().record.ProjectFile, saved);
    QVERIFY(contents->State().record.Modified);
    QCOMPARE(contents->State().getStatString(), stats);
    QCOMPARE(h.RowNames(*contents), rows);
    QCOMPARE(h.main->DocumentWindow(contents->DockKey())->windowTitle(), title);
    QVERIFY(bw::test::ListTree(h.dir.path().toStdString()) == disk);
    QVERIFY(h.Enabled("tSave"));
    if (!c.fails) {
      QVERIFY(h.prompter.shown.empty());
      continue;
    }
    QCOMPARE(h.prompter.shown.size(), size_t(1));
    QCOMPARE(h.prompter.shown[0].prompt, "Eroor\n\n" + target + ": injected write failure");
    QCOMPARE(h.prompter.shown[0].title, bw::AppTitle());
    QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::None);
  }
}

void WindowsTest::cancelLeavesTheProjectAsItWas_data() {
  QTest::addColumn<bool>("from_tray");
  QTest::newRow("pane's Cancel") << false;
  QTest::newRow("tray's Stop") << true;
}

void WindowsTest::cancelLeavesTheProjectAsItWas() {
  QFETCH(bool, from_tray);
  TempTree tree({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  QVERIFY(contents->Save());
  tree.Write("a.txt", "changed");
  tree.Write("c.txt", "new");
  const std::string stamp = contents->State().record.LastRefresh;
  const std::vector<std::string> rows = h.RowNames(*contents);

  // The worker holds on its first file until Cancel has been pressed on the pane.
  HeldDisk disk(*h.main);
  std::atomic<bool>& reading = disk.reading;
  std::atomic<bool>& release = disk.release;
  bool pressed = false;
  bool mode_during_run = false;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    auto* pane = h.main->findChild<QDockWidget*>("dRunner");
    if (pressed || !pane || !reading) return;
    mode_during_run = h.main->CommandMode() == bw::CommandMode::Running && h.Enabled("tStop") &&
                      !h.Enabled("tRun") && h.Enabled("mSaveAs");
    // The list still shows the project while the worker reads.
    QCOMPARE(h.RowNames(*contents), rows);
    if (from_tray) {
      QAction* stop = h.main->TrayMenu()->actions()[3];
      QCOMPARE(stop->objectName(), QString("tStop"));
      stop->trigger();
    } else {
      pane->findChild<QAbstractButton*>("Command1")->click();
    }
    pressed = true;
    release = true;
  });
  poll.start(1);
  h.main->Dispatch("tRun");
  poll.stop();
  release = true;
  QVERIFY(pressed);
  QVERIFY(mode_during_run);
  QVERIFY(contents->LastCheck().stopped);
  QVERIFY(!contents->LastCheck().completed);
  QCOMPARE(contents->State().record.LastRefresh, stamp);
  QVERIFY(!contents->State().record.Modified);
  QCOMPARE(h.RowNames(*contents), rows);
  QCOMPARE(contents->State().counts.Changed, int64_t(0));
  QCOMPARE(contents->State().counts.New, int64_t(0));
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::Idle);
  QVERIFY(h.main->findChild<QDockWidget*>("dRunner") == nullptr);
  QVERIFY(h.prompter.shown.empty());  // a stopped check reports nothing

  // The next run is not stopped by the old request.
  disk.fs.on_open = nullptr;
  h.main->Dispatch("tRun");
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(contents->State().counts.Changed, int64_t(1));
  QCOMPARE(contents->State().counts.New, int64_t(1));
}

void WindowsTest::cancelBeforeTheWorkStartsRunsNothing() {
  TempTree tree(std::map<std::string, std::string>{{"a.txt", "alpha"}});
  Harness h;
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  contents->State().record.Path = tree.root();
  // Cancel pressed while the pane is first painted, before the worker starts.
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    if (auto* pane = h.main->findChild<QDockWidget*>("dRunner")) {
      pane->findChild<QAbstractButton*>("Command1")->click();
    }
  });
  poll.start(0);
  h.main->Dispatch("tRun");
  poll.stop();
  QVERIFY(contents->LastCheck().stopped);
  QVERIFY(!contents->State().record.Checked);
  QCOMPARE(contents->Model()->rowCount(), 0);
  QVERIFY(!h.Enabled("tShowAll"));
}

void WindowsTest::automaticCheckRunsAfterTheInterval() {
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.AUTOCHECK = true;
  record.TIMEINTERVAL = 5;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  // The project has no folder yet, so the check it starts says so: that marks the moment.
  contents->AutomaticChecker(true);
  for (int tick = 1; tick < 300; ++tick) contents->Tick();
  QVERIFY(h.prompter.shown.empty());
  contents->Tick();
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt, bw::LangText("TXT_FOLDER_NOT_EXIST"));
  // Counting starts again after a run; disarming stops it.
  for (int tick = 1; tick < 300; ++tick) contents->Tick();
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  contents->AutomaticChecker(false);
  contents->Tick();
  QCOMPARE(h.prompter.shown.size(), size_t(1));
}

void WindowsTest::automaticCheckShowsTheSummaryAndSynchronises() {
  TempTree tree({{"data/a.txt", "alpha"}, {"target/.keep", ""}});
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.AUTOCHECK = true;
  record.TIMEINTERVAL = 1;
  record.POPUPSUM = true;
  record.RUNSYNC = true;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  contents->State().record.Path = tree.Path("data");
  contents->State().record.TargetPath = tree.Path("target");
  contents->State().record.Rules.SyncNew = true;
  h.dialogs.clear();
  contents->AutomaticChecker(true);
  for (int tick = 0; tick < 60; ++tick) contents->Tick();
  // The check found one new file; the summary says so, then the copy follows without a dialog.
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(h.dialogs, (std::vector<std::string>{"popup 0|0|1|0|0"}));
  QVERIFY(contents->LastSync().completed);
  QCOMPARE(tree.Read("target/a.txt"), std::string("alpha"));

  // Without the two settings the check runs alone.
  record.POPUPSUM = false;
  record.RUNSYNC = false;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  tree.Write("data/b.txt", "bravo");
  for (int tick = 0; tick < 60; ++tick) contents->Tick();
  QCOMPARE(h.dialogs.size(), size_t(1));
  QVERIFY(!std::filesystem::exists(tree.Path("target/b.txt")));
}

// A watched project: the first change checks everything, later ones only the changed files; the
// list, the counts and the tray tip follow, and with RUNSYNC the target too. A change that comes
// while a task runs is checked once it has ended; dropped events are told once.
void WindowsTest::watchingChecksWhatChangedAndSynchronises() {
  TempTree tree({{"data/a.txt", "alpha"}, {"target/.keep", ""}});
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.RUNSYNC = true;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  contents->State().record.Path = tree.Path("data");
  contents->State().record.TargetPath = tree.Path("target");
  contents->State().record.Rules.SyncNew = true;
  contents->State().record.Rules.SyncModified = true;
  bw::test::FakeChangeWatcher* fake = nullptr;
  Harness::WatchWithFakes(contents, fake);
  contents->UpdateWatching();
  QVERIFY(!contents->Watching());  // the option is off
  contents->State().record.Watch = true;
  contents->UpdateWatching();
  QVERIFY(contents->Watching());
  QVERIFY(fake);
  h.dialogs.clear();

  // No check yet: the first change checks the whole folder, then the target follows.
  fake->PushWritten("a.txt");
  contents->TakeWatchEvents();
  QTRY_VERIFY(contents->LastSync().completed);
  QCOMPARE(tree.Read("target/a.txt"), std::string("alpha"));
  QCOMPARE(contents->getStatString(), std::string("0|0|1|0|0"));

  // Now just the changed file is read.
  tree.Write("data/a.txt", "ALPHA!");
  tree.Write("data/z.txt", "unseen");  // no event: not looked at
  fake->PushWritten("a.txt");
  contents->TakeWatchEvents();
  QTRY_COMPARE(tree.Read("target/a.txt"), std::string("ALPHA!"));
  QCOMPARE(contents->getStatString(), std::string("0|0|1|0|0"));
  QCOMPARE(contents->Model()->rowCount(), 1);
  QCOMPARE(h.main->Tray().Tip(), bw::AppName() + ": 0|0|1|0|0");
  QVERIFY(!std::filesystem::exists(tree.Path("target/z.txt")));

  // Dropped events: the whole folder is checked, and that is told once.
  bw::ChangeBatch overflow;
  overflow.overflow = true;
  fake->Push(overflow);
  contents->TakeWatchEvents();
  QTRY_COMPARE(contents->getStatString(), std::string("0|0|2|0|0"));
  QTRY_VERIFY(std::filesystem::exists(tree.Path("target/z.txt")));
  tree.Write("data/y.txt", "second");
  fake->Push(overflow);
  contents->TakeWatchEvents();
  QTRY_COMPARE(contents->getStatString(), std::string("0|0|3|0|0"));
  QCOMPARE(
      std::count(h.dialogs.begin(), h.dialogs.end(), "popup " + bw::LangText("TXT_WATCH_OVERFLOW")),
      1);
  contents->State().record.Watch = false;
  contents->UpdateWatching();
  QVERIFY(!contents->Watching());
}

// Neither the timed check nor a watched change starts while a dialog of the window is open: they
// wait until it closes, then run.
void WindowsTest::unattendedChecksWaitForADialog() {
  TempTree tree({{"data/a.txt", "alpha"}});
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.AUTOCHECK = true;
  record.TIMEINTERVAL = 1;
  record.POPUPSUM = false;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  contents->State().record.Path = tree.Path("data");
  bw::test::FakeChangeWatcher* fake = nullptr;
  Harness::WatchWithFakes(contents, fake);
  contents->State().record.Watch = true;
  contents->UpdateWatching();
  QVERIFY(fake);

  auto* dialog = new QDialog(h.main.get());
  dialog->setModal(true);
  dialog->show();
  QTRY_VERIFY(QApplication::activeModalWidget() == dialog);
  contents->AutomaticChecker(true);
  for (int tick = 0; tick < 120; ++tick) contents->Tick();
  fake->PushWritten("a.txt");
  contents->TakeWatchEvents();
  QTest::qWait(100);
  QVERIFY(!contents->LastCheck().completed);
  QVERIFY(!contents->State().WorkingFromCheck);

  dialog->close();
  delete dialog;
  QTRY_VERIFY(contents->State().WorkingFromCheck);  // the watched change, once the dialog went
  QCOMPARE(contents->getStatString(), std::string("0|0|1|0|0"));
  contents->State().record.Watch = false;
  contents->UpdateWatching();
}

// After a changed file was scanned, saved and synchronised, scanning and synchronising again
// with nothing changed copies nothing and sets no old copy aside; the list and the baseline hold
// what reopening the project gives, times included.
void WindowsTest::rescanAfterSaveAndSyncCopiesNothingAgain() {
  TempTree tree({{"data/a.csv", "one"}, {"data/b.csv", "two"}, {"target/.keep", ""}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  bw::ProjectDefinition& record = contents->State().record;
  record.TargetPath = tree.Path("target");
  record.Rules.SyncNew = record.Rules.SyncModified = record.Rules.SyncAllNew = true;
  record.Rules.Deletion = bw::DeletionMode::Versions;
  QVERIFY(contents->Save(true, false));
  contents->StartSync();
  QCOMPARE(contents->LastSync().copied, int64_t{2});

  tree.Write("data/a.csv", "one, changed");
  const timespec later[2] = {{1'900'000'000, 0}, {1'900'000'000, 0}};
  QCOMPARE(::utimensat(AT_FDCWD, tree.Path("data/a.csv").c_str(), later, 0), 0);
  contents->RunSync(false);
  QCOMPARE(contents->getStatString(), std::string("1|1|0|0|0"));
  QVERIFY(contents->Save(true, false));
  contents->StartSync();
  QCOMPARE(contents->LastSync().copied, int64_t{1});
  const auto kept = [&] {
    const std::filesystem::path versions = tree.Path("target/.brindlewick-versions");
    if (!std::filesystem::exists(versions)) return 0;
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(versions)) {
      n += e.is_regular_file() ? 1 : 0;
    }
    return n;
  };
  const int versions = kept();

  for (int round = 0; round < 2; ++round) {
    contents->RunSync(false);
    QCOMPARE(contents->getStatString(), std::string("2|0|0|0|0"));
    contents->StartSync();
    QCOMPARE(contents->LastSync().copied, int64_t{0});
    QCOMPARE(contents->LastSync().up_to_date, int64_t{2});
    QCOMPARE(kept(), versions);
  }
  // The modified time the list shows is the one on disk.
  const bw::FileClass* a = contents->State().WorkingFiles.Item(tree.Path("data/a.csv"));
  QVERIFY(a);
  QCOMPARE(a->FileModified.str(), bw::ModifiedText(int64_t{1'900'000'000} * 1'000'000'000));
  const bw::FileClass* b = contents->State().BaselineFiles.Item(tree.Path("data/a.csv"));
  QVERIFY(b);
  QCOMPARE(b->FileModified.str(), a->FileModified.str());
}

// With "ask before overwriting a newer file" on and a target full of newer copies, the
// synchronisation after an automatic check asks nothing: every such copy is skipped with its
// reason, and a run that would delete most of the target deletes nothing.
void WindowsTest::automaticSynchronisationNeverAsks() {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 12; ++i) {
    files["data/f" + std::to_string(i)] = "new";
    files["target/f" + std::to_string(i)] = "old";
  }
  TempTree tree(files);
  for (int i = 0; i < 12; ++i) {
    const std::string target = tree.Path("target/f" + std::to_string(i));
    const struct timespec later[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, target.c_str(), later, 0), 0);
  }
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.AUTOCHECK = true;
  record.TIMEINTERVAL = 1;
  record.RUNSYNC = true;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  contents->State().record.Path = tree.Path("data");
  contents->State().record.TargetPath = tree.Path("target");
  contents->State().record.AllFiles = true;
  contents->State().record.Rules.SyncNew = true;
  contents->State().record.Rules.SyncWarning = true;
  h.dialogs.clear();
  h.prompter.shown.clear();
  contents->AutomaticChecker(true);
  for (int tick = 0; tick < 60; ++tick) contents->Tick();
  QVERIFY(contents->LastSync().completed);
  QVERIFY(h.prompter.shown.empty());
  QCOMPARE(contents->LastSync().skipped, int64_t(12));
  QVERIFY(contents->LastSync().actions[0].reason.find("nobody was there to answer") !=
          std::string::npos);
  QCOMPARE(tree.Read("target/f0"), std::string("old"));

  // Eleven of the twelve files go: nothing is deleted, and nobody is asked.
  contents->AutomaticChecker(false);
  QVERIFY(contents->Save());
  contents->State().record.Rules = bw::SyncRules();
  contents->State().record.Rules.SyncDelete = true;
  contents->State().record.Rules.Deletion = bw::DeletionMode::Permanent;
  for (int i = 1; i < 12; ++i) ::unlink(tree.Path("data/f" + std::to_string(i)).c_str());
  contents->AutomaticChecker(true);
  for (int tick = 0; tick < 60; ++tick) contents->Tick();
  QVERIFY(h.prompter.shown.empty());
  QCOMPARE(contents->LastSync().deleted, int64_t(0));
  QVERIFY(contents->LastSync().deletions_withheld.find("11 of the 12") != std::string::npos);
  QVERIFY(std::filesystem::exists(tree.Path("target/f5")));
  contents->AutomaticChecker(false);
}

// The automatic check runs while the user works on, so every file it reads is read at idle I/O
// priority; a check started by hand reads at the normal one.
void WindowsTest::automaticCheckReadsAtIdlePriority() {
  if (!bw::CurrentThreadPriority()) QSKIP("this host has no thread priorities");
  TempTree tree({{"data/a.txt", "a"}, {"data/sub/b.txt", "b"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  bw::test::FaultyFileSystem fs;
  std::mutex mutex;
  std::vector<bool> idle;
  fs.on_open = [&](const std::string&) {
    const auto now = bw::CurrentThreadPriority();
    std::lock_guard<std::mutex> lock(mutex);
    idle.push_back(now && now->idle_io);
  };
  h.main->SetFileSystem(fs);
  h.main->Dispatch("tRun");
  QCOMPARE(idle, (std::vector<bool>{false, false}));

  idle.clear();
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.AUTOCHECK = true;
  record.TIMEINTERVAL = 1;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  contents->AutomaticChecker(true);
  for (int tick = 0; tick < 60; ++tick) contents->Tick();
  contents->AutomaticChecker(false);
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(idle, (std::vector<bool>{true, true}));
  h.main->SetFileSystem(bw::RealFileSystem());
}

void WindowsTest::projectDialogOutcomes() {
  TempTree tree(std::map<std::string, std::string>{{"a.txt", "alpha"}});
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.PROWIN = true;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();

  // A new project opens the dialog; OK with RUNNOW checks at once.
  h.project_answer = [&](int id) {
    bw::Projects()[static_cast<size_t>(id)].Path = tree.root();
    bw::Projects()[static_cast<size_t>(id)].RunNow = true;
    return true;
  };
  h.main->Dispatch("tNew");
  FrmContents* contents = h.main->ActiveContents();
  QCOMPARE(h.dialogs, (std::vector<std::string>{"project 1"}));
  QCOMPARE(contents->State().record.Path, tree.root());
  QVERIFY(contents->LastCheck().completed);

  // Cancel keeps the window's values and its saved state (the dialog writes only on OK).
  QVERIFY(contents->Save());
  h.project_answer = [&](int) { return false; };
  h.main->Dispatch("tProject");
  QCOMPARE(contents->State().record.Path, tree.root());
  QVERIFY(!contents->State().record.Modified);
  QVERIFY(!h.Enabled("tSave"));

  // OK without RUNNOW marks the project modified and checks nothing.
  const std::string stamp = contents->State().record.LastRefresh;
  h.project_answer = [&](int id) {
    bw::Projects()[static_cast<size_t>(id)].RunNow = false;
    bw::Projects()[static_cast<size_t>(id)].IncludeSubfolders = true;
    return true;
  };
  h.main->Dispatch("tProject");
  QVERIFY(contents->State().record.IncludeSubfolders);
  QVERIFY(contents->State().record.Modified);
  QVERIFY(h.Enabled("tSave"));
  QCOMPARE(contents->State().record.LastRefresh, stamp);

  // With PROWIN off a new project opens no dialog.
  record.PROWIN = false;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  h.dialogs.clear();
  h.main->Dispatch("tNew");
  QVERIFY(h.dialogs.empty());
}

void WindowsTest::syncDialogOutcomes() {
  TempTree tree({{"data/a.txt", "alpha"}, {"target/.keep", ""}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  // The dialog's preview counts the last check's result under the rules it is given.
  contents->State().record.TargetPath = tree.Path("target");
  bw::SyncRules rules;
  rules.SyncNew = true;
  QVERIFY(contents->PreviewSync(rules).has_value());
  QCOMPARE(contents->PreviewSync(rules)->counts.copies, size_t(1));
  QCOMPARE(contents->PreviewSync(bw::SyncRules{})->counts.copies, size_t(0));
  contents->State().record.TargetPath.clear();
  // Cancel starts nothing and keeps the rules (the dialog writes only on OK).
  h.sync_answer = [&](int) { return false; };
  h.main->Dispatch("tRefresh");
  QVERIFY(!contents->State().record.Rules.SyncNew);
  QVERIFY(!std::filesystem::exists(tree.Path("target/a.txt")));
  // OK writes the rules and the target into the window's own record and runs the
  // synchronisation.
  h.sync_answer = [&](int id) {
    bw::Projects()[static_cast<size_t>(id)].Rules.SyncNew = true;
    bw::Projects()[static_cast<size_t>(id)].TargetPath = tree.Path("target");
    return true;
  };
  h.main->Dispatch("tRefresh");
  QVERIFY(contents->State().record.Rules.SyncNew);
  QCOMPARE(contents->State().record.TargetPath, tree.Path("target"));
  QVERIFY(contents->LastSync().completed);
  QCOMPARE(tree.Read("target/a.txt"), std::string("alpha"));
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::Idle);
  // Everything was done: the summary says how it ended, with no list after it.
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt,
           std::string("The synchronisation has ended: copied 1, moved 0, deleted 0, up-to-date 0, "
                       "skipped 0, failed 0."));
  QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::Information);
  h.prompter.shown.clear();

  // A copy the disk refuses is told to the user with its reason.
  tree.Write("data/b.txt", "bravo");
  h.main->Dispatch("tRun");
  bw::test::FaultyFileSystem fs;
  fs.failing_copies[tree.Path("target/b.txt")] = "No space left on device";
  h.main->SetFileSystem(fs);
  h.main->Dispatch("tRefresh");
  QCOMPARE(contents->LastSync().failed, int64_t(1));
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QVERIFY(h.prompter.shown[0].prompt.find("skipped 0, failed 1.") != std::string::npos);
  QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::Exclamation);
  QVERIFY(h.prompter.shown[0].prompt.find("No space left on device") != std::string::npos);
  h.main->SetFileSystem(bw::RealFileSystem());
}

// The real dialog over a checked project: the plan follows the target typed in it, and what is
// unticked there is left out of that one run, without a word afterwards; the next run copies it.
void WindowsTest::actionsUntickedInTheDialogAreLeftOut() {
  TempTree tree({{"data/a.txt", "alpha"}, {"data/b.txt", "bravo"}, {"data/c.txt", "charlie"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  contents->State().record.Rules.SyncNew = true;
  contents->State().record.TargetPath = tree.Path("data/inside");
  h.main->Dialogs().sync = [&](int id) {
    return bw::ShowSyncDialog(id, h.main.get(), h.main->SyncPreviewOf(id));
  };
  QString refused;
  QString planned;
  QTimer::singleShot(0, h.main.get(), [&] {
    auto* dialog = h.main->findChild<bw::FrmSyncronize*>();
    if (!dialog) qFatal("no dialog");
    auto* line = dialog->findChild<QLabel*>("lblPreview");
    // Planned on a worker: the window goes on meanwhile.
    if (!QTest::qWaitFor([dialog] { return !dialog->Planning(); })) qFatal("never planned");
    refused = line->text();
    dialog->findChild<QLineEdit*>("txtTarget")
        ->setText(QString::fromStdString(tree.Path("mirror")));
    dialog->FlushPreview();
    if (!QTest::qWaitFor([dialog] { return !dialog->Planning(); })) qFatal("never planned");
    planned = line->text();
    bw::SyncPlanModel& model = *dialog->Model();
    for (int row = 0; row < model.rowCount(); ++row) {
      if (model.Action(row)->FileName() == tree.Path("data/b.txt")) model.SetTicked(row, false);
    }
    dialog->findChild<QPushButton*>("cmdOK")->click();
  });
  h.main->Dispatch("tRefresh");
  QVERIFY2(refused.startsWith(bw::kSyncRefusedMessage), qPrintable(refused));
  QVERIFY2(planned.startsWith("Copy 3 files (17 Bytes)"), qPrintable(planned));
  QCOMPARE(contents->State().record.TargetPath, tree.Path("mirror"));
  QVERIFY(contents->LastSync().completed);
  QCOMPARE(contents->LastSync().copied, int64_t(2));
  QCOMPARE(contents->LastSync().skipped, int64_t(1));
  QCOMPARE(tree.Read("mirror/a.txt"), std::string("alpha"));
  QCOMPARE(tree.Read("mirror/c.txt"), std::string("charlie"));
  QVERIFY(!std::filesystem::exists(tree.Path("mirror/b.txt")));
  // The summary counts what the run was asked to do: the left-out file is not "skipped" there.
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QVERIFY2(h.prompter.shown[0].prompt.find("copied 2, ") != std::string::npos &&
               h.prompter.shown[0].prompt.find("skipped 0, ") != std::string::npos,
           h.prompter.shown[0].prompt.c_str());
  QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::Information);

  // The left-outs belonged to that run.
  contents->StartSync();
  QCOMPARE(tree.Read("mirror/b.txt"), std::string("bravo"));
}

void WindowsTest::progressPaneCountsAndStages() {
  bw::Frm_Progress pane;
  pane.AddTask("one");
  pane.setFile("/x/a");
  pane.setFile("");
  QCOMPARE(pane.FileCount(), qint64(2));
  QCOMPARE(pane.FileText().toStdString().find("/x/a") != std::string::npos, true);
  pane.AddTask("two");
  QCOMPARE(pane.FileCount(), qint64(0));
  QCOMPARE(pane.TaskText(), QString("two"));
  QCOMPARE(pane.findChild<QLabel*>("fileCount")->text(), QString("0"));
  QCOMPARE(pane.CancelButton()->text(), QString::fromStdString(bw::LangText("TXT_STOP2")));
}

void WindowsTest::progressSinkMergesWorkerReports() {
  bw::QtProgressSink sink;
  qint64 files = 0;
  int signals_seen = 0;
  QString last;
  connect(&sink, &bw::QtProgressSink::filesReported, [&](qint64 count, const QString& path) {
    files += count;
    ++signals_seen;
    if (!path.isEmpty()) last = path;
  });
  std::thread worker([&] {
    sink.AddTask("scan");
    for (int i = 0; i < 5000; ++i) sink.SetFile("/f" + std::to_string(i));
  });
  worker.join();
  QCoreApplication::processEvents();
  QCOMPARE(files, qint64(5000));
  QCOMPARE(last, QString("/f4999"));
  QVERIFY(signals_seen < 5000);
}

// The status bar's progress pane goes to the end of a check's reading and of a synchronisation's
// copies while they run, and is empty again once the task is over.
void WindowsTest::statusBarFollowsTheTask() {
  Harness h;
  TempTree tree({{"data/a.txt", std::string(5000, 'a')}, {"data/b.txt", "b"}});
  auto* bar = h.main->findChild<QProgressBar*>("mProgress");
  QVERIFY(bar != nullptr);
  std::vector<int> seen;
  connect(bar, &QProgressBar::valueChanged, [&](int value) { seen.push_back(value); });
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  QVERIFY(contents->LastCheck().completed);
  QVERIFY(std::find(seen.begin(), seen.end(), 100) != seen.end());
  QCOMPARE(bar->value(), 0);
  seen.clear();
  contents->State().record.TargetPath = tree.Path("mirror");
  contents->State().record.Rules.SyncNew = true;
  contents->StartSync();
  QCOMPARE(contents->LastSync().copied, int64_t{2});
  QVERIFY(std::find(seen.begin(), seen.end(), 100) != seen.end());
  QCOMPARE(bar->value(), 0);
}

void WindowsTest::frameReportsItsClientArea() {
  bw::OrvFrame frame;
  QCOMPARE(frame.Caption(), QString("orvFrame"));
  frame.resize(200, 120);
  QCOMPARE(frame.ClientWidth(), 180);
  QCOMPARE(frame.ClientLeft(), 10);
  QCOMPARE(frame.ClientTop(), QFontMetrics(frame.font()).height() + 5);
  QCOMPARE(frame.ClientHeight(), 120 - frame.ClientTop() - 10);
  frame.SetCaption(QString());
  QVERIFY(!frame.grab().isNull());
}

void WindowsTest::okButtonsAreBold() {
  QWidget dialog;
  auto* ok = new QPushButton(QString::fromStdString(bw::LangText("TXT_OK")), &dialog);
  auto* other = new QPushButton("Other", &dialog);
  FrmMainForm::BoldOkButton(dialog);
  QVERIFY(ok->font().bold());
  QVERIFY(!other->font().bold());
}

void WindowsTest::splashWaitIsInjectable() {
  QWidget main_window;
  QElapsedTimer clock;
  clock.start();
  bw::ShowSplashThenMain(main_window, 0.05);
  QVERIFY(main_window.isVisible());
  QVERIFY(clock.elapsed() >= 50);
}

// After a check, the synchronisation task copies new files and deletes the target copies of
// deleted ones; the window's statuses stay as the check left them.
void WindowsTest::synchronisationRunsAsATask() {
  Harness h;
  TempTree tree({{"data/a.txt", "a"}, {"data/sub/b.txt", "bb"}, {"mirror/gone.txt", "old"}});
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  QVERIFY(contents->State().WorkingFromCheck);
  QCOMPARE(contents->getStatString(), std::string("0|0|2|0|0"));
  bw::ProjectDefinition& record = contents->State().record;
  record.TargetPath = tree.Path("mirror");
  record.Rules.SyncNew = true;
  contents->StartSync();
  QVERIFY(contents->LastSync().completed);
  QCOMPARE(contents->LastSync().copied, int64_t{2});
  QCOMPARE(tree.Read("mirror/a.txt"), std::string("a"));
  QCOMPARE(tree.Read("mirror/sub/b.txt"), std::string("bb"));
  QCOMPARE(tree.Read("mirror/gone.txt"), std::string("old"));  // not in the project: untouched
  QCOMPARE(contents->getStatString(), std::string("0|0|2|0|0"));
  QCOMPARE(h.main->CommandMode(), bw::CommandMode::Idle);
  QVERIFY(contents->ProgressForm() == nullptr);

  // A target inside the watched folder is refused before anything is copied.
  record.TargetPath = tree.Path("data/sub");
  contents->StartSync();
  QVERIFY(!contents->LastSync().completed);
  QVERIFY(contents->LastSync().problem.has_value());
  QVERIFY(!std::filesystem::exists(tree.Path("data/sub/a.txt")));
}

// With logging on, a report that cannot be written is told to whoever started the check, with the
// folder and the reason; the check's result stands.
void WindowsTest::aReportThatCannotBeWrittenIsTold() {
  TempTree tree({{"data/a.txt", "a"}, {"blocker", "a file where the log folder should be"}});
  Harness h;
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.LOGGING = true;
  record.LOGPATH = tree.Path("blocker/logs/");
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(contents->getStatString(), std::string("0|0|1|0|0"));
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QVERIFY(h.prompter.shown[0].prompt.find(tree.Path("blocker/logs/")) != std::string::npos);
  QVERIFY(contents->LastCheck().report_problem.has_value());
}

// A check started by hand that could not read everything says what, once; the records keep their
// state, and neither the dialog's preview nor a synchronisation deletes anything after it. The
// automatic check never stops for an answer: it keeps its errors in LastCheck().
void WindowsTest::checkErrorsAreToldAndNothingIsDeletedAfter() {
  TempTree tree({{"data/a.txt", "a"},
                 {"data/gone.txt", "g"},
                 {"data/locked/b.txt", "b"},
                 {"data/secret.txt", "s"},
                 {"mirror/gone.txt", "g"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.Path("data"));
  QVERIFY(contents->Save());
  std::filesystem::remove(tree.Path("data/gone.txt"));
  bw::test::FaultyFileSystem fs;
  fs.unlistable_folders.insert(tree.Path("data/locked"));
  fs.unreadable.insert(tree.Path("data/secret.txt"));
  h.main->SetFileSystem(fs);
  bool pane_shown_with_box = false;
  h.prompter.on_show = [&](const RecordingPrompter::Shown&) {
    pane_shown_with_box = pane_shown_with_box || contents->ProgressForm() != nullptr;
  };
  h.main->Dispatch("tRun");
  h.prompter.on_show = nullptr;
  QVERIFY(!pane_shown_with_box);  // the finished task's progress is gone first
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(contents->LastCheck().errors.size(), size_t(2));
  QVERIFY(contents->State().CheckHadErrors);
  QCOMPARE(contents->getStatString(), std::string("3|0|0|1|0"));  // only gone.txt is deleted
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt, bw::CheckErrorsText(contents->LastCheck().errors));
  QVERIFY(h.prompter.shown[0].prompt.find(tree.Path("data/locked") + ": Permission denied") !=
          std::string::npos);
  QVERIFY(h.prompter.shown[0].icon == bw::MessageIcon::Exclamation);

  bw::SyncRules rules;
  rules.SyncDelete = true;
  contents->State().record.TargetPath = tree.Path("mirror");
  contents->State().record.Rules = rules;
  QCOMPARE(contents->PreviewSync(rules)->counts.deletions, size_t(0));
  QCOMPARE(contents->PreviewSync(rules)->counts.refused, size_t(1));
  contents->StartSync();
  QCOMPARE(contents->LastSync().deletions_withheld, std::string(bw::kIncompleteCheckCause));
  QCOMPARE(tree.Read("mirror/gone.txt"), std::string("g"));

  h.prompter.shown.clear();
  bw::AppSettingsRecord record = h.settings.AppSettings();
  record.AUTOCHECK = true;
  record.TIMEINTERVAL = 1;
  record.RUNSYNC = true;
  h.settings.SaveSettings(record);
  h.settings.LoadSettings();
  contents->AutomaticChecker(true);
  for (int tick = 0; tick < 60; ++tick) contents->Tick();
  QVERIFY(contents->LastCheck().completed);
  QCOMPARE(contents->LastCheck().errors.size(), size_t(2));
  // The synchronisation that follows withholds its deletions without a box.
  QCOMPARE(contents->LastSync().deletions_withheld, std::string(bw::kIncompleteCheckCause));
  QCOMPARE(tree.Read("mirror/gone.txt"), std::string("g"));
  QVERIFY(h.prompter.shown.empty());
  // The notification area says so in one line instead.
  QVERIFY(!h.dialogs.empty());
  QVERIFY(h.dialogs.back().starts_with("popup The synchronisation has ended: "));
  QVERIFY(h.dialogs.back().find(bw::kIncompleteCheckCause) != std::string::npos);
  QVERIFY(h.dialogs.back().find('\n') == std::string::npos);
  contents->AutomaticChecker(false);
  h.main->SetFileSystem(bw::RealFileSystem());
}

void WindowsTest::minimisingDuringARunHidesThePane() {
  TempTree tree(std::map<std::string, std::string>{{"a.txt", "alpha"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  HeldDisk disk(*h.main);
  std::atomic<bool>& reading = disk.reading;
  std::atomic<bool>& release = disk.release;
  bool minimised = false;
  bool pane_hidden = false;
  bool inactive = false;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    if (minimised || !reading) return;
    contents->MinimizeDuringRun();
    minimised = true;
    auto* pane = h.main->findChild<QDockWidget*>("dRunner");
    pane_hidden = pane && !pane->isVisible();
    inactive = contents->ProgressForm() && !contents->ProgressForm()->SetActive;
    release = true;
  });
  poll.start(1);
  h.main->Dispatch("tRun");
  poll.stop();
  release = true;
  QVERIFY(minimised);
  QVERIFY(pane_hidden);
  QVERIFY(inactive);
  // The task itself went on to its end.
  QVERIFY(contents->LastCheck().completed);
  QVERIFY(h.main->isMinimized());
  QVERIFY(h.main->findChild<QDockWidget*>("dRunner") == nullptr);
}

void WindowsTest::messageBoxesAnswerAWorkerThread() {
  // The real prompter, asked from a worker: the box appears on the window thread and the worker
  // gets the button pressed there.
  const struct {
    bw::MessageButtons buttons;
    QMessageBox::StandardButton press;
    MessageAnswer expected;
  } cases[] = {
      {bw::MessageButtons::YesNo, QMessageBox::No, MessageAnswer::No},
      {bw::MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes},
      {bw::MessageButtons::YesNoCancel, QMessageBox::Cancel, MessageAnswer::Cancel},
      {bw::MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok},
      {bw::MessageButtons::YesAllNoAllCancel, QMessageBox::YesToAll, MessageAnswer::YesToAll},
      {bw::MessageButtons::YesAllNoAllCancel, QMessageBox::NoToAll, MessageAnswer::NoToAll},
      {bw::MessageButtons::YesAllNoAllCancel, QMessageBox::No, MessageAnswer::No},
      {bw::MessageButtons::YesAllNoAllCancel, QMessageBox::Cancel, MessageAnswer::Cancel},
  };
  for (const auto& c : cases) {
    bw::QtPrompter prompter;
    std::atomic<bool> done{false};
    MessageAnswer answer = MessageAnswer::Ok;
    QString shown_text;
    QTimer press;
    connect(&press, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown_text = box->text();
      box->button(c.press)->click();
    });
    press.start(5);
    std::thread worker([&] {
      answer = prompter.Show("Overwrite?", "Title", c.buttons, bw::MessageIcon::Question);
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
    worker.join();
    press.stop();
    QCOMPARE(shown_text, QString("Overwrite?"));
    QCOMPARE(answer, c.expected);
  }
}

// Two large equal files take as long to compare byte by byte as to read; Cancel pressed then must
// still end the run with nothing changed.
void WindowsTest::cancelDuringTheDuplicateComparisonIsHeard() {
  const std::string big(1 << 20, 'z');
  TempTree tree({{"one.bin", big}, {"two.bin", big}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  QVERIFY(contents->Save());
  tree.Write("new.txt", "n");
  const std::string stamp = contents->State().record.LastRefresh;

  // The worker holds when a file is opened the second time: the comparison has begun.
  HeldDisk disk(*h.main, 2);
  std::atomic<bool>& comparing = disk.reading;
  std::atomic<bool>& release = disk.release;
  bool pressed = false;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    auto* pane = h.main->findChild<QDockWidget*>("dRunner");
    if (pressed || !pane || !comparing) return;
    pane->findChild<QAbstractButton*>("Command1")->click();
    pressed = true;
    release = true;
  });
  poll.start(1);
  h.main->Dispatch("tRun");
  poll.stop();
  release = true;
  QVERIFY(pressed);
  QVERIFY(contents->LastCheck().stopped);
  QVERIFY(!contents->LastCheck().completed);
  QCOMPARE(contents->State().record.LastRefresh, stamp);
  QVERIFY(!contents->State().record.Modified);
  QCOMPARE(contents->State().counts.New, int64_t(0));
}

BW_UI_TEST(WindowsTest);
#include "windows_test.moc"
