// The windows from the keyboard on the offscreen platform: the shortcuts of the main window, Tab
// through every window, and Exit while a task runs. Questions go to a scripted prompter.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "text/lang_text.h"
#include "ui/frm_about.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"
#include "ui/frm_option.h"
#include "ui/frm_progress.h"
#include "ui/frm_project.h"
#include "ui/frm_syncronize.h"
#include "ui/help_window.h"
#include "ui/ui_test_registry.h"

using bw::FrmContents;
using bw::FrmMainForm;
using bw::MessageAnswer;
using bw::test::RecordingOpener;
using bw::test::RecordingPrompter;
using bw::test::TempTree;

namespace {

// The state a shortcut is pressed in.
enum class Setup {
  NoProject,
  // A project, checked once, idle.
  Checked,
  // Checked, with the search bar open and text in its box.
  Searching,
  // Checked, and the tools set as while a task runs.
  Running,
};

// A main window over a settings file of its own, its dialogs replaced by recorders.
struct Harness {
  QTemporaryDir dir;
  bw::SettingsStore settings{dir.filePath("setting.ini").toStdString(), bw::RealFileSystem()};
  RecordingPrompter prompter;
  RecordingOpener opener;
  std::unique_ptr<FrmMainForm> main;
  std::vector<std::string> dialogs;

  Harness() {
    bw::AppSettingsRecord record = settings.Defaults();
    record.CHECKDOUBLE = true;
    settings.SaveSettings(record);
    main = std::make_unique<FrmMainForm>(settings, prompter, opener);
    main->SetFileChooser([this](bool) { return dir.filePath("project.ssp").toStdString(); });
    bw::WindowDialogs& d = main->Dialogs();
    d.project = [this](int id) {
      dialogs.push_back("project " + std::to_string(id));
      return false;
    };
    d.sync = [this](int id) -> std::optional<std::set<std::string>> {
      dialogs.push_back("sync " + std::to_string(id));
      return std::nullopt;
    };
    d.options = [this] { dialogs.push_back("options"); };
    d.help = [this](int context) { dialogs.push_back("help " + std::to_string(context)); };
    d.about = [this] { dialogs.push_back("about"); };
    d.popup = [this](const std::string& summary) { dialogs.push_back("popup " + summary); };
    main->show();
  }
  ~Harness() {
    prompter.answers.assign(16, MessageAnswer::No);
    main.reset();
  }
  FrmContents* CheckedProject(const std::string& folder) {
    main->Dispatch("tNew");
    FrmContents* contents = main->ActiveContents();
    contents->State().record.Path = folder;
    contents->State().record.IncludeSubfolders = true;
    main->Dispatch("tRun");
    return contents;
  }
  // Puts the keyboard into the main window, as a click on it would.
  bool Activate() {
    main->activateWindow();
    return QTest::qWaitForWindowActive(main.get());
  }
};

// The tools a key sequence triggers when pressed in the main window, by key.
std::vector<QString> Press(Harness& h, const QKeySequence& keys) {
  std::vector<QString> triggered;
  std::vector<QMetaObject::Connection> links;
  for (QAction* action : h.main->findChildren<QAction*>()) {
    links.push_back(QObject::connect(action, &QAction::triggered, [&triggered, action] {
      triggered.push_back(action->objectName());
    }));
  }
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : h.main.get();
  QTest::keySequence(target, keys);
  for (const auto& link : links) QObject::disconnect(link);
  return triggered;
}

void Prepare(Harness& h, TempTree& tree, Setup setup) {
  if (setup == Setup::NoProject) return;
  FrmContents* contents = h.CheckedProject(tree.root());
  if (!contents || !contents->LastCheck().completed) qFatal("the check did not complete");
  if (setup == Setup::Searching) {
    h.main->Dispatch("tSearch");
    h.main->SearchBox()->setText("a");
    // In the box the bar takes F3 itself (its own test covers that); from the list it is the
    // window's shortcut.
    contents->List()->setFocus();
  }
  if (setup == Setup::Running) h.main->UpdateCommandStates(bw::CommandMode::Running);
  h.dialogs.clear();  // the project dialog of New
}

// The widgets a user operates, as opposed to labels, frames and the parts of a compound
// control (a combo box's field, a list's scroll bars, a tab strip's arrows).
bool Operable(QWidget* widget, QWidget* window) {
  if (!widget->isVisibleTo(window) || !widget->isEnabled()) return false;
  for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
    if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
        qobject_cast<QAbstractItemView*>(up) || qobject_cast<QTextEdit*>(up) ||
        qobject_cast<QPlainTextEdit*>(up) || qobject_cast<QLineEdit*>(up) ||
        qobject_cast<QTabBar*>(up)) {
      return false;
    }
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    return label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard;
  }
  return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
         qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
         qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QTextEdit*>(widget) ||
         qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTabBar*>(widget);
}

QString Describe(const QWidget* widget) {
  const QString name = widget->objectName();
  QString text;
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  return QString("%1 '%2' (%3)").arg(widget->metaObject()->className(), name, text);
}

// What Tab reaches in `window` from its first control on, once round.
std::set<QWidget*> TabRound(QWidget& window) {
  std::set<QWidget*> reached;
  window.activateWindow();
  if (!window.focusWidget()) QTest::keyClick(&window, Qt::Key_Tab);
  QWidget* first = window.focusWidget();
  if (!first) return reached;
  // A label steps through its links before Tab leaves it, so the round ends only once the focus
  // has been elsewhere.
  bool left_first = false;
  for (int i = 0; i < 400; ++i) {
    QWidget* now = window.focusWidget();
    if (!now || (left_first && now == first)) break;
    left_first = left_first || now != first;
    reached.insert(now);
    QTest::keyClick(now, Qt::Key_Tab);
  }
  return reached;
}

// Every operable control of `window` that Tab does not reach, described.
QStringList Unreached(QWidget& window) {
  const std::set<QWidget*> reached = TabRound(window);
  QStringList missing;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!Operable(widget, &window)) continue;
    QWidget* focused = widget->focusProxy() ? widget->focusProxy() : widget;
    if (!reached.count(focused)) missing << Describe(widget);
  }
  return missing;
}

// A disk on which file reads wait until `release` is set, so a task can be caught running.
struct HeldDisk {
  bw::test::FaultyFileSystem fs;
  std::atomic<bool> reading{false};
  std::atomic<bool> release{false};

  explicit HeldDisk(FrmMainForm& main) {
    fs.on_open = [this](const std::string&) {
      reading = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    main.SetFileSystem(fs);
  }
  ~HeldDisk() { release = true; }
};

}  // namespace

Q_DECLARE_METATYPE(Setup)

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void shortcutsRunTheirCommands_data();
  void shortcutsRunTheirCommands();
  void shortcutsOfDisabledCommandsDoNothing_data();
  void shortcutsOfDisabledCommandsDoNothing();
  void menusShowTheShortcuts();
  void projectMenuHoldsTheProjectCommands();
  void shortcutsReachTheirWindows();
  void exitDuringATaskAsksAndStopsIt_data();
  void exitDuringATaskAsksAndStopsIt();
  void tabReachesEveryControl();
};

void KeyboardTest::shortcutsRunTheirCommands_data() {
  QTest::addColumn<Setup>("setup");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("tool");
  const struct {
    Setup setup;
    const char* keys;
    const char* tool;
  } rows[] = {
      {Setup::NoProject, "Ctrl+N", "mNew"},
      {Setup::NoProject, "Ctrl+O", "mOpen"},
      {Setup::NoProject, "Ctrl+,", "mOptions"},
      {Setup::NoProject, "F1", "mnu_Help"},
      {Setup::NoProject, "Ctrl+Q", "mExit"},
      {Setup::Checked, "Ctrl+S", "mSave"},
      {Setup::Checked, "Ctrl+Shift+S", "mSaveAs"},
      {Setup::Checked, "Ctrl+W", "mClose"},
      {Setup::Checked, "F5", "tRun"},
      {Setup::Checked, "Ctrl+R", "tRefresh"},
      {Setup::Checked, "Ctrl+P", "tProject"},
      {Setup::Checked, "Ctrl+F", "tSearch"},
      {Setup::Checked, "Ctrl+1", "tShow0"},
      {Setup::Checked, "Ctrl+2", "tShow1"},
      {Setup::Checked, "Ctrl+3", "tShow2"},
      {Setup::Checked, "Ctrl+4", "tShow3"},
      {Setup::Checked, "Ctrl+5", "tShow5"},
      {Setup::Checked, "Ctrl+6", "tShow4"},
      {Setup::Searching, "F3", "tSearchForward"},
      {Setup::Searching, "Shift+F3", "tSearchBack"},
      {Setup::Running, "Esc", "tStop"},
      {Setup::Running, "Ctrl+Shift+S", "mSaveAs"},
      {Setup::Running, "F1", "mnu_Help"},
  };
  for (const auto& row : rows) {
    QTest::addRow("%s %s", row.keys, row.tool) << row.setup << row.keys << row.tool;
  }
}

// Each key runs exactly its command's tool, and so goes the way of a click.
void KeyboardTest::shortcutsRunTheirCommands() {
  QFETCH(Setup, setup);
  QFETCH(QString, keys);
  QFETCH(QString, tool);
  TempTree tree({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
  Harness h;
  Prepare(h, tree, setup);
  QVERIFY(h.Activate());
  const std::vector<QString> triggered = Press(h, QKeySequence(keys, QKeySequence::PortableText));
  QCOMPARE(triggered, std::vector<QString>{tool});
}

void KeyboardTest::shortcutsOfDisabledCommandsDoNothing_data() {
  QTest::addColumn<Setup>("setup");
  QTest::addColumn<QStringList>("keys");
  QTest::newRow("no project") << Setup::NoProject
                              << QStringList{"Ctrl+S", "Ctrl+Shift+S", "Ctrl+W", "F5",
                                             "Esc",    "Ctrl+R",       "Ctrl+P", "Ctrl+F",
                                             "Ctrl+1", "Ctrl+6",       "F3",     "Shift+F3"};
  // Esc only stops a task; F3 steps only with text to look for; the search bar is closed.
  QTest::newRow("idle") << Setup::Checked << QStringList{"Esc", "F3", "Shift+F3"};
  QTest::newRow("running") << Setup::Running
                           << QStringList{"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+W", "F5",
                                          "Ctrl+R", "Ctrl+P", "Ctrl+,", "Ctrl+F", "Ctrl+1",
                                          "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6"};
}

void KeyboardTest::shortcutsOfDisabledCommandsDoNothing() {
  QFETCH(Setup, setup);
  QFETCH(QStringList, keys);
  TempTree tree({{"a.txt", "alpha"}});
  Harness h;
  Prepare(h, tree, setup);
  const size_t documents = h.main->DocumentWindows().size();
  const bw::FileView view =
      h.main->ActiveContents() ? h.main->ActiveContents()->getFilter() : bw::FileView::All;
  QVERIFY(h.Activate());
  for (const QString& key : keys) {
    const std::vector<QString> triggered = Press(h, QKeySequence(key, QKeySequence::PortableText));
    if (!triggered.empty()) QFAIL(qPrintable(key + " ran " + triggered.front()));
  }
  QCOMPARE(h.main->DocumentWindows().size(), documents);
  if (h.main->ActiveContents()) QCOMPARE(h.main->ActiveContents()->getFilter(), view);
  QVERIFY2(h.dialogs.empty(), h.dialogs.empty() ? "" : h.dialogs.front().c_str());
  QVERIFY(h.main->isVisible());
}

// A shortcut shows beside its entry in the menus; the toolbar names it in the tooltip.
void KeyboardTest::menusShowTheShortcuts() {
  Harness h;
  const std::map<QString, QString> shown{
      {"mNew", "Ctrl+N"},
      {"mOpen", "Ctrl+O"},
      {"mSave", "Ctrl+S"},
      {"mSaveAs", "Ctrl+Shift+S"},
      {"mClose", "Ctrl+W"},
      {"mOptions", "Ctrl+,"},
      {"mExit", "Ctrl+Q"},
      {"mnu_Help", "F1"},
      {"tRun", "F5"},
      {"tStop", "Esc"},
      {"tRefresh", "Ctrl+R"},
      {"tProject", "Ctrl+P"},
      {"tSearch", "Ctrl+F"},
      {"tShow0", "Ctrl+1"},
      {"tShow1", "Ctrl+2"},
      {"tShow2", "Ctrl+3"},
      {"tShow3", "Ctrl+4"},
      {"tShow5", "Ctrl+5"},
      {"tShow4", "Ctrl+6"},
      {"tSearchForward", "F3"},
      {"tSearchBack", "Shift+F3"},
  };
  for (QMenu* menu : h.main->findChildren<QMenu*>()) {
    for (QAction* action : menu->actions()) {
      auto it = shown.find(action->objectName());
      const QString expected = it == shown.end() ? QString() : it->second;
      QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), expected);
    }
  }
  for (const auto& [key, sequence] : shown) {
    QCOMPARE(h.main->Tool(key)->shortcut().toString(QKeySequence::PortableText), sequence);
  }
  // The toolbar's New is the menu's command: no second owner of Ctrl+N, but its tooltip says it.
  QVERIFY(h.main->Tool("tNew")->shortcut().isEmpty());
  QVERIFY(h.main->Tool("tNew")->toolTip().endsWith(
      "(" + QKeySequence("Ctrl+N").toString(QKeySequence::NativeText) + ")"));
}

void KeyboardTest::projectMenuHoldsTheProjectCommands() {
  Harness h;
  auto* menu = h.main->findChild<QMenu*>("mProject");
  QVERIFY(menu);
  QStringList order;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    order << action->objectName();
    QCOMPARE(h.main->Tool(action->objectName()), action);
  }
  QCOMPARE(order, (QStringList{"tRun", "tStop", "tRefresh", "tProject", "tSearch", "tShowAll"}));
  // The display filters are its submenu; between File and Help in the menu bar.
  QCOMPARE(h.main->Tool("tShowAll")->menu(), h.main->FilterList());
  QStringList bar;
  for (QAction* action : h.main->menuBar()->actions()) bar << action->menu()->objectName();
  QCOMPARE(bar, (QStringList{"mFile", "mProject", "Help"}));
}

// What the keys of the table do once they have run: each reaches its own window or step.
void KeyboardTest::shortcutsReachTheirWindows() {
  TempTree tree({{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.dat", "charlie"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  QVERIFY(contents->LastCheck().completed);
  h.dialogs.clear();
  QVERIFY(h.Activate());
  for (const char* key : {"Ctrl+P", "Ctrl+R", "Ctrl+,", "F1"}) {
    Press(h, QKeySequence(key, QKeySequence::PortableText));
  }
  QCOMPARE(h.dialogs, (std::vector<std::string>{"project 1", "sync 1", "options", "help 1"}));

  Press(h, QKeySequence("Ctrl+2", QKeySequence::PortableText));
  QCOMPARE(contents->getFilter(), bw::FileView::New);
  QVERIFY(h.main->Tool("tShow1")->isChecked());
  Press(h, QKeySequence("Ctrl+6", QKeySequence::PortableText));
  QCOMPARE(contents->getFilter(), bw::FileView::All);

  // Search: F3 steps forward through the hits, Shift+F3 back, the text stays in the box.
  Press(h, QKeySequence("Ctrl+F", QKeySequence::PortableText));
  QVERIFY(h.main->SearchBar()->isVisible());
  h.main->SearchBox()->setText(".txt");
  QVERIFY(h.Activate());
  std::vector<std::string> hits;
  for (const char* key : {"F3", "F3", "Shift+F3"}) {
    Press(h, QKeySequence(key, QKeySequence::PortableText));
    const int row = contents->SelectedRow();
    hits.push_back(row < 0 ? "none" : contents->Model()->DisplayName(row));
  }
  // The hits in the list's order: the two text files, never the .dat one.
  std::vector<std::string> texts;
  for (int row = 0; row < contents->Model()->rowCount(); ++row) {
    const std::string name = contents->Model()->DisplayName(row);
    if (name.ends_with(".txt")) texts.push_back(name);
  }
  QCOMPARE(texts.size(), size_t(2));
  QCOMPARE(hits, (std::vector<std::string>{texts[0], texts[1], texts[0]}));
  QCOMPARE(h.main->SearchBox()->text(), QString(".txt"));
  QVERIFY(h.prompter.shown.empty());

  // F5 checks again; Ctrl+N opens a second project.
  const int64_t files = contents->State().counts.New;  // never saved: every file is new
  tree.Write("d.txt", "delta");
  QVERIFY(h.Activate());
  Press(h, QKeySequence("F5", QKeySequence::PortableText));
  QCOMPARE(contents->State().counts.New, files + 1);
  // The task's pane had the keyboard; with it gone, the window has it again.
  QTRY_VERIFY(h.main->isActiveWindow());
  Press(h, QKeySequence("Ctrl+N", QKeySequence::PortableText));
  QCOMPARE(h.main->DocumentWindows().size(), size_t(2));
}

void KeyboardTest::exitDuringATaskAsksAndStopsIt_data() {
  QTest::addColumn<bool>("from_menu");
  QTest::addColumn<bool>("agree");
  QTest::newRow("Exit, Yes") << true << true;
  QTest::newRow("Exit, No") << true << false;
  QTest::newRow("window closed, Yes") << false << true;
  QTest::newRow("window closed, No") << false << false;
}

// Exit chosen during a task asks; Yes stops the task, lets it end and then closes the window,
// No leaves the task and the window alone.
void KeyboardTest::exitDuringATaskAsksAndStopsIt() {
  QFETCH(bool, from_menu);
  QFETCH(bool, agree);
  TempTree tree({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
  Harness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  QVERIFY(contents->Save());
  tree.Write("a.txt", "changed");

  HeldDisk disk(*h.main);
  bool asked = false;
  bool running_after_answer = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (asked || !disk.reading) return;
    asked = true;
    h.prompter.answers = {agree ? MessageAnswer::Yes : MessageAnswer::No};
    if (from_menu) {
      h.main->Tool("mExit")->trigger();
    } else {
      h.main->close();
    }
    // The task cannot end under the question: the window is still there and still running.
    running_after_answer = h.main->isVisible() && h.main->CommandMode() == bw::CommandMode::Running;
    disk.release = true;
  });
  poll.start(1);
  h.main->Dispatch("tRun");
  poll.stop();
  disk.release = true;

  QVERIFY(asked);
  QVERIFY(running_after_answer);
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt, bw::LangText("TXT_STOP_TO_EXIT"));
  QVERIFY(h.prompter.shown[0].buttons == bw::MessageButtons::YesNo);
  QCOMPARE(contents->LastCheck().stopped, agree);
  QCOMPARE(contents->LastCheck().completed, !agree);
  if (agree) {
    // The window goes once the task has unwound, without a second question.
    QTRY_VERIFY(!h.main->isVisible());
    QCOMPARE(h.prompter.shown.size(), size_t(1));
  } else {
    QTest::qWait(20);
    QVERIFY(h.main->isVisible());
    QCOMPARE(contents->State().counts.Changed, int64_t(1));
    // A later close, with nothing running, no longer waits for a task.
    h.prompter.answers = {MessageAnswer::No};
    QVERIFY(h.main->close());
  }
}

void KeyboardTest::tabReachesEveryControl() {
  TempTree tree({{"a.txt", "alpha"}, {"data/b.txt", "bravo"}});
  RecordingPrompter prompter;
  RecordingOpener opener;
  // The main window, its search bar open, over a checked project.
  {
    Harness h;
    h.CheckedProject(tree.root());
    h.main->Dispatch("tSearch");
    h.main->SearchBox()->setText("a");
    QVERIFY(h.main->ActiveContents()->List()->isVisible());
    const QStringList missing = Unreached(*h.main);
    QVERIFY2(missing.isEmpty(), qPrintable("main window: " + missing.join(", ")));
  }
  const int id = 7;
  bw::Projects()[id].Path = tree.Path("data");
  bw::Projects()[id].TargetPath = tree.Path("mirror");
  {
    bw::FrmProject dialog(prompter);
    dialog.setProjectIndex(id);
    dialog.LoadProject();
    dialog.show();
    const QStringList missing = Unreached(dialog);
    QVERIFY2(missing.isEmpty(), qPrintable("project dialog: " + missing.join(", ")));
  }
  {
    QTemporaryDir dir;
    bw::SettingsStore settings{dir.filePath("setting.ini").toStdString(), bw::RealFileSystem()};
    settings.LoadSettings();
    bw::FrmOption dialog(settings, prompter);
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>();
    QVERIFY(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      const QStringList missing = Unreached(dialog);
      QVERIFY2(missing.isEmpty(),
               qPrintable(QString("options page %1: ").arg(page) + missing.join(", ")));
    }
  }
  {
    bw::FrmSyncronize dialog;
    dialog.setWindowID(id);
    dialog.Initialise();
    dialog.show();
    const QStringList missing = Unreached(dialog);
    QVERIFY2(missing.isEmpty(), qPrintable("sync dialog: " + missing.join(", ")));
  }
  {
    bw::FrmAbout dialog(opener);
    dialog.show();
    const QStringList missing = Unreached(dialog);
    QVERIFY2(missing.isEmpty(), qPrintable("about: " + missing.join(", ")));
  }
  {
    bw::HelpWindow help(QString::fromStdString(tree.Path("a.txt")), opener);
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    const QStringList missing = Unreached(help);
    QVERIFY2(missing.isEmpty(), qPrintable("help: " + missing.join(", ")));
  }
}

#include "keyboard_test.moc"

BW_UI_TEST(KeyboardTest);
