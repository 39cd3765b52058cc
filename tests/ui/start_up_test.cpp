// How the main window starts: the projects named on the command line, the start page while
// nothing is open, and a window title that names the active project and marks unsaved changes.
// Questions go to a scripted prompter; no test waits on a real message box.
#include <QApplication>
#include <QCommandLinkButton>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QXmlStreamReader>
#include <memory>
#include <string>
#include <vector>

#include "project/project_file.h"
#include "storage/app_settings.h"
#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "text/lang_text.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"
#include "ui/project_arguments.h"
#include "ui/start_page.h"
#include "ui/ui_test_registry.h"

using bw::FrmMainForm;
using bw::MessageAnswer;
using bw::test::RecordingOpener;
using bw::test::RecordingPrompter;
using bw::test::TempTree;

namespace {

// A project file over `folder` (all files, sub-folders), as the program writes one.
std::string ProjectText(const std::string& folder) {
  bw::ProjectDefinition record;
  record.Path = folder;
  record.AllFiles = true;
  record.IncludeSubfolders = true;
  return bw::ProjectToText(record) + "\r\n<FILES>\r\n</FILES>";
}

// A main window over a settings file of its own, with a watched folder and saved projects in a
// project folder. `recent` names the recent-files entries, relative to the project folder.
struct Harness {
  QTemporaryDir dir;
  TempTree watched{{"one.txt", "1"}, {"two.txt", "22"}};
  TempTree projects{{"a.ssp", ProjectText(watched.root())},
                    {"sub/b.ssp", ProjectText(watched.root())},
                    {"a&b.ssp", ProjectText(watched.root())}};
  bw::SettingsStore settings{dir.filePath("setting.ini").toStdString(), bw::RealFileSystem()};
  RecordingPrompter prompter;
  RecordingOpener opener;
  std::unique_ptr<FrmMainForm> main;
  std::string chosen;  // what the file dialogs answer

  explicit Harness(const std::vector<std::string>& recent = {}) {
    bw::AppSettingsRecord record = settings.Defaults();
    record.PROWIN = false;  // New opens no dialog
    settings.SaveSettings(record);
    settings.LoadSettings();
    for (const std::string& name : recent) settings.RecentFiles().AddFile(projects.Path(name));
    settings.SaveSettings(settings.AppSettings());
    main = std::make_unique<FrmMainForm>(settings, prompter, opener);
    main->SetFileChooser([this](bool) { return chosen; });
    bw::WindowDialogs& d = main->Dialogs();
    d.project = [](int) { return true; };
    d.sync = [](int) { return std::nullopt; };
    d.options = [] {};
    d.help = [](int) {};
    d.about = [] {};
    d.popup = [](const std::string&) {};
    main->show();
  }
  ~Harness() {
    // Unsaved projects would ask; the answers are No from here on.
    prompter.answers.assign(16, MessageAnswer::No);
    main.reset();
  }

  std::vector<std::string> OpenFiles() const {
    std::vector<std::string> files;
    for (QMdiSubWindow* window : main->DocumentWindows()) {
      files.push_back(qobject_cast<bw::FrmContents*>(window->widget())->State().record.ProjectFile);
    }
    return files;
  }
  std::vector<std::string> Recent() const {
    std::vector<std::string> paths;
    for (const auto& entry : settings.RecentFiles().getFileList()) paths.push_back(entry->Key);
    return paths;
  }
  std::vector<QString> LinkTips() const {
    std::vector<QString> tips;
    for (QCommandLinkButton* link : main->Start()->RecentLinks()) tips.push_back(link->toolTip());
    return tips;
  }
  QString Tip(const std::string& name) const { return QString::fromStdString(projects.Path(name)); }
  bool StartPageShown() const {
    return main->Start()->isVisible() &&
           qobject_cast<QStackedWidget*>(main->centralWidget())->currentWidget() == main->Start();
  }
  // The title as the desktop shows it: Qt puts the "*" in while the window is modified.
  QString ShownTitle() const { return main->windowHandle()->title(); }
};

QString Titled(const QString& name) {
  return name + " - " + QString::fromStdString(bw::AppTitle());
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void argumentsAreTakenFromTheWorkingFolder();
  void projectArgumentsOpenAndAMissingOneIsTold();
  void startPageShowsOnlyWhileNothingIsOpen();
  void recentLinksOpenTheirProjects();
  void startPageIsReachedWithTheKeyboard();
  void titleFollowsOpenChangeSaveAndClose();
  void desktopFilesDescribeTheProjectFiles();
};

void StartUpTest::argumentsAreTakenFromTheWorkingFolder() {
  const struct {
    QString argument;
    std::string path;
  } cases[] = {
      {"a.ssp", "/work/here/a.ssp"},
      {"./sub/b.ssp", "/work/here/sub/b.ssp"},
      {"../there/c.ssp", "/work/there/c.ssp"},
      {"/abs/d.ssp", "/abs/d.ssp"},
      {"/abs/./x/../e.ssp", "/abs/e.ssp"},
      {"file:///abs/my%20f.ssp", "/abs/my f.ssp"},
      {"name with spaces & #.ssp", "/work/here/name with spaces & #.ssp"},
  };
  QStringList arguments;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    QCOMPARE(bw::ProjectArguments({c.argument}, "/work/here"), std::vector<std::string>{c.path});
    arguments << c.argument;
    expected.push_back(c.path);
  }
  // All at once: in the order given, an empty argument left out.
  arguments.insert(2, QString());
  QCOMPARE(bw::ProjectArguments(arguments, "/work/here"), expected);
}

void StartUpTest::projectArgumentsOpenAndAMissingOneIsTold() {
  Harness h;
  const std::vector<std::string> paths = bw::ProjectArguments(
      {"a.ssp", "missing.ssp", "sub/b.ssp"}, QString::fromStdString(h.projects.root()));
  QCOMPARE(h.main->OpenProjects(paths), 2);

  const std::vector<std::string> opened = {h.projects.Path("a.ssp"), h.projects.Path("sub/b.ssp")};
  QCOMPARE(h.OpenFiles(), opened);
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  const std::string& told = h.prompter.shown[0].prompt;
  QVERIFY2(told.starts_with(bw::LangText("TXT_FILE_NOT_EXIST")), told.c_str());
  QVERIFY2(told.find(h.projects.Path("missing.ssp")) != std::string::npos, told.c_str());
  // The projects opened are remembered like any opened from the menu; the missing one is not.
  QCOMPARE(h.Recent(), (std::vector<std::string>{opened[1], opened[0]}));
  // The last one named is the one in front.
  QCOMPARE(h.main->ActiveContents()->State().record.ProjectFile, opened[1]);
  QVERIFY(!h.StartPageShown());
}

void StartUpTest::startPageShowsOnlyWhileNothingIsOpen() {
  Harness h;
  QVERIFY(h.StartPageShown());
  QVERIFY(h.main->Start()->RecentLinks().empty());
  QVERIFY(h.main->Start()->findChild<QLabel*>("StartNoRecent")->isVisible());

  // New and Open on the page are the File menu's commands.
  h.main->Start()->NewButton()->click();
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));
  QVERIFY(!h.StartPageShown());
  h.prompter.answers = {MessageAnswer::No};  // the new project is not saved
  QVERIFY(h.main->DocumentWindows()[0]->close());
  QVERIFY(h.StartPageShown());

  h.chosen = h.projects.Path("a.ssp");
  h.main->Start()->OpenButton()->click();
  QCOMPARE(h.OpenFiles(), std::vector<std::string>{h.chosen});
  QVERIFY(!h.StartPageShown());
  h.chosen.clear();  // Open, then Cancel in the file dialog: still one project, no page
  h.main->Dispatch("mOpen");
  QVERIFY(!h.StartPageShown());

  // The page comes back only when the last project has gone.
  h.main->Dispatch("mNew");
  h.prompter.answers = {MessageAnswer::No};
  h.main->Dispatch("mClose");
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));
  QVERIFY(!h.StartPageShown());
  h.main->Dispatch("mClose");
  QVERIFY(h.main->DocumentWindows().empty());
  QVERIFY(h.StartPageShown());
  // What was opened is now a recent link.
  QCOMPARE(h.main->Start()->RecentLinks().size(), size_t(1));
  QVERIFY(!h.main->Start()->findChild<QLabel*>("StartNoRecent")->isVisible());
}

void StartUpTest::recentLinksOpenTheirProjects() {
  Harness h({"sub/b.ssp", "a&b.ssp", "gone.ssp"});
  QCOMPARE(h.LinkTips(),
           (std::vector<QString>{h.Tip("sub/b.ssp"), h.Tip("a&b.ssp"), h.Tip("gone.ssp")}));
  const std::vector<QCommandLinkButton*> links = h.main->Start()->RecentLinks();
  // Named by the file, with the folder it is in below.
  QCOMPARE(links[0]->text(), QString("b.ssp"));
  QCOMPARE(links[0]->description(), h.Tip("sub"));
  // An "&" in a name is shown, not taken for an access key.
  QVERIFY(QKeySequence::mnemonic(links[1]->text()).isEmpty());

  links[1]->click();
  QCOMPARE(h.OpenFiles(), std::vector<std::string>{h.projects.Path("a&b.ssp")});
  QVERIFY(h.prompter.shown.empty());
  QVERIFY(!h.StartPageShown());
  h.main->Dispatch("mClose");
  // Back on the page, the project opened last comes first.
  QVERIFY(h.StartPageShown());
  QCOMPARE(h.LinkTips(),
           (std::vector<QString>{h.Tip("a&b.ssp"), h.Tip("sub/b.ssp"), h.Tip("gone.ssp")}));

  // A project that is no longer there is told, and its link goes.
  h.main->Start()->RecentLinks()[2]->click();
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QVERIFY(h.prompter.shown[0].prompt.starts_with(bw::LangText("TXT_FILE_NOT_EXIST")));
  QVERIFY(h.main->DocumentWindows().empty());
  QVERIFY(h.StartPageShown());
  QCOMPARE(h.LinkTips(), (std::vector<QString>{h.Tip("a&b.ssp"), h.Tip("sub/b.ssp")}));
}

void StartUpTest::startPageIsReachedWithTheKeyboard() {
  Harness h({"sub/b.ssp", "a.ssp"});
  h.main->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(h.main.get()));
  bw::StartPage& page = *h.main->Start();
  const auto tab_through = [&] {
    const std::vector<QWidget*> tab_order = {page.NewButton(), page.OpenButton(),
                                             page.RecentLinks()[0], page.RecentLinks()[1]};
    QCOMPARE(QApplication::focusWidget(), tab_order[0]);
    for (size_t i = 1; i < tab_order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), tab_order[i]);
    }
  };
  tab_through();
  if (QTest::currentTestFailed()) return;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(h.OpenFiles(), std::vector<std::string>{h.projects.Path("a.ssp")});

  // Closing the last project puts the focus back on the page's first choice.
  h.main->Dispatch("mClose");
  QVERIFY(h.StartPageShown());
  QCOMPARE(h.LinkTips(), (std::vector<QString>{h.Tip("a.ssp"), h.Tip("sub/b.ssp")}));
  // The links made anew (the project opened last now first) come after Open all the same.
  tab_through();
  if (QTest::currentTestFailed()) return;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.NewButton()));
  // The heading's access key jumps to the first recent project (now the one opened last).
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.RecentLinks()[0]));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCOMPARE(h.OpenFiles(), std::vector<std::string>{h.projects.Path("a.ssp")});
  // And Enter on the page's New makes a project.
  h.main->Dispatch("mClose");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(h.main->DocumentWindows().size(), size_t(1));
  QCOMPARE(h.OpenFiles(), std::vector<std::string>{""});
}

void StartUpTest::titleFollowsOpenChangeSaveAndClose() {
  Harness h;
  const QString app = QString::fromStdString(bw::AppTitle());
  QCOMPARE(h.ShownTitle(), app);
  QVERIFY(h.main->OpenPath(h.projects.Path("a.ssp")));
  QCOMPARE(h.ShownTitle(), Titled("a.ssp"));
  QVERIFY(!h.main->isWindowModified());

  // A check finds the folder's files new: the project has changes to save.
  h.main->Dispatch("tRun");
  QVERIFY(h.main->ActiveContents()->State().record.Modified);
  QCOMPARE(h.ShownTitle(), Titled("a.ssp*"));
  h.main->Dispatch("mSave");
  QCOMPARE(h.ShownTitle(), Titled("a.ssp"));
  // Changed project options are a change too.
  h.main->Dispatch("tProject");
  QCOMPARE(h.ShownTitle(), Titled("a.ssp*"));
  h.chosen = h.projects.Path("renamed.ssp");
  h.main->Dispatch("mSaveAs");
  QCOMPARE(h.ShownTitle(), Titled("renamed.ssp"));

  // A new project is named as its tab, and has not been saved.
  h.main->Dispatch("mNew");
  QCOMPARE(h.ShownTitle(), Titled("2 - New*"));
  h.main->findChild<QMdiArea*>("DockStudio1")->setActiveSubWindow(h.main->DocumentWindows()[0]);
  QCOMPARE(h.ShownTitle(), Titled("renamed.ssp"));
  // Closing the one in front names the one that comes forward.
  h.main->Dispatch("mClose");
  QCOMPARE(h.ShownTitle(), Titled("2 - New*"));
  h.prompter.answers = {MessageAnswer::No};
  h.main->Dispatch("mClose");
  QVERIFY(h.main->DocumentWindows().empty());
  QCOMPARE(h.ShownTitle(), app);
  QVERIFY(!h.main->isWindowModified());
}

void StartUpTest::desktopFilesDescribeTheProjectFiles() {
  QFile mime(BW_DATA_DIR "/brindlewick-mime.xml");
  QVERIFY(mime.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&mime);
  QString type;
  QStringList globs;
  QStringList magic;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == u"mime-type") type = attributes.value("type").toString();
    if (xml.name() == u"glob") globs << attributes.value("pattern").toString();
    if (xml.name() == u"match") magic << attributes.value("value").toString();
  }
  QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  QVERIFY(!type.isEmpty());

  // The file name pattern is the one the file dialogs offer and save under.
  const QStringList filter = QString::fromStdString(bw::LangText("TXT_FILTER")).split('|');
  QCOMPARE(globs, QStringList{filter.value(1)});
  // Every project the program writes begins with the bytes the file type looks for.
  bw::ProjectDefinition record;
  record.Path = "/somewhere";
  record.Watch = true;
  QCOMPARE(magic.size(), qsizetype(1));
  QVERIFY(bw::ProjectToText(record).starts_with(magic[0].toStdString()));

  // The menu entry opens files of that type, handing the program their paths.
  QFile desktop(BW_DATA_DIR "/brindlewick.desktop");
  QVERIFY(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
  QString exec;
  QStringList types;
  for (const QString& line : QString::fromUtf8(desktop.readAll()).split('\n')) {
    if (line.startsWith("Exec=")) exec = line.mid(5);
    if (line.startsWith("MimeType=")) types = line.mid(9).split(';', Qt::SkipEmptyParts);
  }
  QCOMPARE(exec, QString("brindlewick %F"));
  QCOMPARE(types, QStringList{type});
}

BW_UI_TEST(StartUpTest);
#include "start_up_test.moc"
