// The help viewer, the About window and the update check on the offscreen platform. Messages go
// to a scripted prompter and web pages to a recording opener; nothing waits on a real box.
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "text/default_language_table.h"
#include "text/lang_text.h"
#include "text/language.h"
#include "ui/chtml_help.h"
#include "ui/frm_about.h"
#include "ui/help_window.h"
#include "ui/maker_pages.h"
#include "ui/ui_test_registry.h"
#include "ui/update_check.h"

using bw::CHTMLHelp;
using bw::HelpWindow;
using bw::MessageAnswer;
using bw::test::RecordingPrompter;
using bw::test::TempTree;

// MessageAnswer must be a metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(bw::MessageAnswer)

namespace {

using bw::test::RecordingOpener;

// A minimal page with a title, enough for the viewer to load and name.
std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// A help folder of small pages: enough to tell the topics apart and to follow links.
struct HelpFolder {
  // index.html carries an element with id "index" for ShowIndex; main.html links to another page
  // with a fragment, to a web address and to a page that does not exist; options.html holds
  // "needle" once, for the search.
  TempTree tree{{
      {"help/index.html", Page("Contents", "<p>contents</p><h2 id=\"index\">Index</h2>")},
      {"help/main.html", Page("Main",
                              "<p>main <a href=\"options.html#general\">options</a> "
                              "<a href=\"https://www.orvellan.example/x\">web</a> "
                              "<a href=\"gone.html\">gone</a></p>")},
      {"help/options.html", Page("Options", "<p>options <b>needle</b></p>")},
      {"help/project.html", Page("Project", "<p>project</p>")},
      {"help/sync.html", Page("Sync", "<p>sync</p>")},
  }};
  std::string contents() const { return tree.Path("help/index.html"); }
  QString Path(const std::string& page) const {
    return QString::fromStdString(tree.Path("help/" + page));
  }
};

// Every open help window, found the way a user would see them: as top-level windows.
QList<HelpWindow*> OpenHelpWindows() {
  // Only visible windows count, so one that is closed but not yet deleted is left out.
  QList<HelpWindow*> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<HelpWindow*>(widget); window && window->isVisible()) {
      open << window;
    }
  }
  return open;
}

void DeleteClosedWindows() {
  // Deletions asked for with deleteLater wait for DeferredDelete events; sending them now lets a
  // QPointer turn null within the test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The help folder shipped with the program. ui_tests lies at the top of its build folder; the
// build's cache names the source folder, and the build keeps a copy of the pages beside the
// programs.
QString ShippedHelpFolder() {
  // The CMake cache beside the test program names the source tree, whose help folder is preferred;
  // else the copy in the build folder is used.
  const QDir build(QCoreApplication::applicationDirPath());
  QFile cache(build.filePath("CMakeCache.txt"));
  if (cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
    const QString text = QString::fromUtf8(cache.readAll());
    // MultilineOption makes ^ and $ match at each line of the cache, not only at its ends.
    const QRegularExpression source("^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$",
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = source.match(text);
    if (match.hasMatch()) {
      const QString folder = QDir(match.captured(1).trimmed()).filePath("help");
      if (QFileInfo(folder).isDir()) return folder;
    }
  }
  return build.filePath("help");
}

}  // namespace

class HelpAboutTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after every test function: ends the shared help instance, drops any language table a test
  // loaded, and closes and deletes left-over help windows, so the next test starts with none.
  void cleanup() {
    bw::EndHelp();
    bw::ProcessLanguage().Release();
    for (HelpWindow* window : OpenHelpWindows()) window->close();
    DeleteClosedWindows();
  }

  void updateAddressCarriesVersionAndDate_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("query");
    QTest::newRow("2.0.15 on 5 March 2024")
        << 2 << 0 << 15 << QDate(2024, 3, 5) << "major=2&minor=0&revision=15&date=03052024";
    QTest::newRow("two-digit month and day")
        << 10 << 12 << 100 << QDate(2023, 12, 31) << "major=10&minor=12&revision=100&date=12312023";
  }

  void updateAddressCarriesVersionAndDate() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QDate, date);
    QFETCH(QString, query);
    QCOMPARE(QString::fromStdString(bw::UpdateAddress(major, minor, revision, date)),
             "https://www.orvellan.example/support/update/?app=BRINDLEWICK&" + query);
  }

  void updateCheckOpensThePageUnlessTheAnswerIsNo_data() {
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("No") << MessageAnswer::No << false;
    QTest::newRow("Yes") << MessageAnswer::Yes << true;
  }

  void updateCheckOpensThePageUnlessTheAnswerIsNo() {
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, opens);
    RecordingPrompter prompter;
    // One scripted answer; exactly one question may be asked.
    prompter.answers = {answer};
    RecordingOpener opener;
    const QDate today(2024, 3, 5);

    QCOMPARE(bw::CheckForUpdate(prompter, opener, today), opens);

    QCOMPARE(prompter.shown.size(), size_t{1});
    const RecordingPrompter::Shown& asked = prompter.shown.front();
    // The prompt is the TXT_CHECKONNET text with the application name put in, so no %APP% may
    // remain.
    QCOMPARE(asked.prompt, bw::ReplaceAppName(bw::LangText("TXT_CHECKONNET")));
    QVERIFY(asked.prompt.find("%APP%") == std::string::npos);
    QCOMPARE(asked.title, bw::AppTitle());
    QCOMPARE(asked.buttons, bw::MessageButtons::YesNo);
    QCOMPARE(asked.icon, bw::MessageIcon::Question);
    // The expected address is built from the build's version macros and the same date, as
    // CheckForUpdate must build it.
    const std::vector<std::string> expected =
        opens ? std::vector<std::string>{bw::UpdateAddress(BW_VERSION_MAJOR, BW_VERSION_MINOR,
                                                           BW_VERSION_PATCH, today)}
              : std::vector<std::string>{};
    QCOMPARE(opener.opened, expected);
  }

  void aboutShowsTheBuildVersionAndTheMakersPage() {
    RecordingOpener opener;
    bw::FrmAbout about(opener);
    about.show();

    QCOMPARE(about.windowTitle(), QString::fromStdString("About " + bw::AppName()));
    QCOMPARE(about.findChild<QLabel*>("lblProduct")->text(), QString("Brindlewick"));
    QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QString("Build version %1.%2.%3")
                                                                 .arg(BW_VERSION_MAJOR)
                                                                 .arg(BW_VERSION_MINOR)
                                                                 .arg(BW_VERSION_PATCH));
    // VersionLine is also checked with fixed numbers, whose text is known here.
    QCOMPARE(QString::fromStdString(bw::FrmAbout::VersionLine(2, 0, 15)),
             QString("Build version 2.0.15"));
    // No line may show a bare message key.
    for (QLabel* label : about.findChildren<QLabel*>()) {
      // A label beginning with TXT_ would show a text key that was never looked up.
      QVERIFY2(!label->text().startsWith("TXT_"), qPrintable(label->text()));
    }

    auto* ok = about.findChild<QPushButton*>("cmdOK");
    QVERIFY(ok->isDefault());
    QVERIFY(ok->font().bold());

    auto* link = about.findChild<QLabel*>("lblVisitUs");
    QVERIFY(
        link->text().contains(QString::fromStdString(bw::LangText("TXT_VISITUS")).toHtmlEscaped()));
    // The signal is emitted directly in place of a click on the link; the opener must receive the
    // home page.
    emit link->linkActivated(QString(bw::kMakerHomePage));
    QCOMPARE(opener.opened, std::vector<std::string>{bw::kMakerHomePage});

    // OK accepts the dialog and hides it.
    ok->click();
    QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());
  }

  void showAboutRunsModallyUntilOk() {
    RecordingOpener opener;
    QPointer<QWidget> seen;
    // A zero timer fires only once ShowAbout's modal loop runs; it finds the modal window and
    // presses its OK.
    QTimer::singleShot(0, [&] {
      seen = QApplication::activeModalWidget();
      if (auto* ok = seen ? seen->findChild<QPushButton*>("cmdOK") : nullptr) ok->click();
    });
    bw::ShowAbout(nullptr, opener);
    QVERIFY(seen.isNull());  // the window was on the stack and is gone
    // Pressing OK opens no page.
    QVERIFY(opener.opened.empty());
  }

  void aboutTextsAreNeverClipped_data() {
    QTest::addColumn<QString>("warning");
    QTest::newRow("default texts") << QString();
    QTest::newRow("long legal notice") << QString(
        "Warning: this computer program is protected by copyright law and international "
        "treaties. Unauthorised reproduction or distribution of this program, or any portion of "
        "it, may result in severe civil and criminal penalties, and will be prosecuted to the "
        "maximum extent possible under the law. Read the licence before you use it.");
  }

  void aboutTextsAreNeverClipped() {
    QFETCH(QString, warning);
    if (!warning.isEmpty()) {
      // The default table with its legal notice replaced by a longer one.
      std::string table = bw::DefaultLanguageTableBytes();
      // The warning entry is found by its key and replaced up to its CRLF, or to the table's end
      // if none follows; the changed table is loaded for the process and cleanup releases it.
      const size_t start = table.find("TXT_WARNING, \"");
      QVERIFY(start != std::string::npos);
      const size_t end = table.find("\r\n", start);
      table.replace(start, end == std::string::npos ? std::string::npos : end - start,
                    "TXT_WARNING, \"" + warning.toStdString() + "\"");
      bw::ProcessLanguage().LoadTable(table);
    }
    RecordingOpener opener;
    bw::FrmAbout about(opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    // The dialog must be at least 300 by 270.
    QVERIFY(about.width() >= 300 && about.height() >= 270);
    for (QLabel* label : about.findChildren<QLabel*>()) {
      if (label->text().isEmpty() || !label->isVisible()) continue;
      // Each visible label with text must lie wholly inside the dialog, measured in the dialog's
      // coordinates.
      const QRect inside(label->mapTo(&about, QPoint(0, 0)), label->size());
      QVERIFY2(about.rect().contains(inside), qPrintable(label->objectName()));
      // A wrapping label needs the height its width calls for; a single-line label needs its size
      // hint in both directions.
      const int needed =
          label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
      QVERIFY2(label->height() >= needed, qPrintable(label->objectName()));
      if (!label->wordWrap()) QVERIFY(label->width() >= label->sizeHint().width());
    }
    if (!warning.isEmpty()) {
      QCOMPARE(about.findChild<QLabel*>("lblWarning")->text(), warning);
    }
  }

  void helpFileIsLookedForBesideTheProgramThenInTheSharedFolder() {
    const std::vector<std::string> expected = {"/opt/bw/bin/help/index.html",
                                               "/opt/bw/share/brindlewick/help/index.html"};
    // First the help folder beside the program, then share/brindlewick/help one level above it.
    QCOMPARE(bw::HelpFileCandidates("/opt/bw/bin"), expected);
  }

  void fileExistTrimsSpacesAndNeedsAReadableFile() {
    HelpFolder help;
    QVERIFY(CHTMLHelp::FileExist(help.contents()));
    // Spaces around the path are trimmed; an empty or blank path fails.
    QVERIFY(CHTMLHelp::FileExist("  " + help.contents() + " "));
    QVERIFY(!CHTMLHelp::FileExist(""));
    QVERIFY(!CHTMLHelp::FileExist("   "));
    QVERIFY(!CHTMLHelp::FileExist(help.tree.Path("help")));  // a folder is not a help file
    QVERIFY(!CHTMLHelp::FileExist(help.tree.Path("help/none.html")));
  }

  void eachContextOpensItsTopicPage_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    // Contexts 1, 1000, 2000 and 3000 have their own pages; any other number opens the contents.
    QTest::newRow("main window") << 1 << "main.html";
    QTest::newRow("options") << 1000 << "options.html";
    QTest::newRow("project") << 2000 << "project.html";
    QTest::newRow("synchronisation") << 3000 << "sync.html";
    QTest::newRow("unknown id") << 4242 << "index.html";
  }

  void eachContextOpensItsTopicPage() {
    QFETCH(int, context);
    QFETCH(QString, page);
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    // SetHelpHost sets up the shared instance that ShowHelp uses, with this prompter and opener.
    bw::SetHelpHost(prompter, opener, help.contents());

    bw::ShowHelp(context);

    // A help file that exists makes no message.
    QVERIFY(prompter.shown.empty());
    QVERIFY(bw::HelpInstance());
    HelpWindow* window = bw::HelpInstance()->Window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->CurrentFile(), help.Path(page.toStdString()));
    QVERIFY(!window->Browser()->toPlainText().isEmpty());
  }

  void missingHelpFileIsReportedAndOpensNoWindow() {
    TempTree empty;
    const std::string missing = empty.Path("help/index.html");
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::SetHelpHost(prompter, opener, missing);

    bw::ShowHelp(1000);

    // A missing file is reported once in an OK box; the instance stays, but without a window.
    QCOMPARE(prompter.shown.size(), size_t{1});
    QCOMPARE(prompter.shown[0].prompt, "Help File '" + missing + "' not found.");
    QCOMPARE(prompter.shown[0].title, bw::AppTitle());
    QCOMPARE(prompter.shown[0].buttons, bw::MessageButtons::Ok);
    QCOMPARE(prompter.shown[0].icon, bw::MessageIcon::Information);
    QVERIFY(bw::HelpInstance());
    QVERIFY(!bw::HelpInstance()->Window());
    QVERIFY(OpenHelpWindows().isEmpty());
  }

  void helpFileGoneLaterLeavesTheOpenWindowAlone() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    CHTMLHelp chm(help.contents(), prompter, opener);
    HelpWindow* first = chm.ShowHelpContents(1);
    QVERIFY(first);

    // Removing the contents file after the window opened: the next request fails with one message
    // and leaves the first window on main.html.
    QVERIFY(QFile::remove(QString::fromStdString(help.contents())));
    QVERIFY(!chm.ShowHelpContents(1000));

    QCOMPARE(prompter.shown.size(), size_t{1});
    QCOMPARE(chm.Window(), first);
    QCOMPARE(first->CurrentFile(), help.Path("main.html"));
  }

  void askingTwiceReusesTheInstanceAndItsWindow() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::SetHelpHost(prompter, opener, help.contents());

    bw::ShowHelp(1);
    CHTMLHelp* instance = bw::HelpInstance();
    QPointer<HelpWindow> window = instance->Window();
    // A second request reuses the instance and its one window and moves it to project.html.
    bw::ShowHelp(2000);

    QCOMPARE(bw::HelpInstance(), instance);
    QCOMPARE(instance->Window(), window.data());
    QCOMPARE(OpenHelpWindows().size(), 1);
    QCOMPARE(window->CurrentFile(), help.Path("project.html"));
  }

  void closeHelpWindowClosesTheWindowItOpened() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    CHTMLHelp chm(help.contents(), prompter, opener);
    QPointer<HelpWindow> window = chm.ShowHelpContents(3000);
    QVERIFY(window && window->isVisible());

    // CloseHelpWindow drops the window at once; the object itself goes only with the deferred
    // deletions.
    chm.CloseHelpWindow();
    QVERIFY(!chm.Window());
    QVERIFY(OpenHelpWindows().isEmpty());
    DeleteClosedWindows();
    QVERIFY(window.isNull());

    chm.CloseHelpWindow();  // nothing left to close
    // After a close, ShowContents opens a new window.
    QVERIFY(chm.ShowContents(nullptr));
    QCOMPARE(OpenHelpWindows().size(), 1);
  }

  void endingTheInstanceClosesItsWindow() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    QPointer<HelpWindow> window;
    {
      CHTMLHelp chm(help.contents(), prompter, opener);
      window = chm.ShowHelpContents(1);
    }
    QVERIFY(OpenHelpWindows().isEmpty());
    DeleteClosedWindows();
    QVERIFY(window.isNull());
  }

  void showHelpPutsTheArrowBack() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::SetHelpHost(prompter, opener, help.contents());
    // Two override cursors are pushed; ShowHelp must take off both, so none is left.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    bw::ShowHelp(1);

    QVERIFY(!QApplication::overrideCursor());
  }

  void contentsIndexAndSearch() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    CHTMLHelp chm(help.contents(), prompter, opener);

    // ShowIndex opens index.html at its "index" fragment.
    HelpWindow* window = chm.ShowIndex(nullptr);
    QVERIFY(window);
    QCOMPARE(window->CurrentFile(), help.Path("index.html"));
    QCOMPARE(window->Browser()->source().fragment(), QString("index"));

    chm.ShowHelpContents(1000);
    // Search reuses the window and stays on the page already shown.
    QCOMPARE(chm.ShowSearch(nullptr), window);
    QCOMPARE(window->CurrentFile(), help.Path("options.html"));  // searching stays on the page
    // FindText selects the match; a second call wraps round to the same one; text not on the page
    // gives false.
    QVERIFY(window->FindText("needle"));
    QCOMPARE(window->Browser()->textCursor().selectedText(), QString("needle"));
    QVERIFY(window->FindText("needle"));  // wraps round to the one match
    QVERIFY(!window->FindText("haystack"));

    // ShowContents goes back to index.html in the same window.
    QCOMPARE(chm.ShowContents(nullptr), window);
    QCOMPARE(window->CurrentFile(), help.Path("index.html"));
  }

  void linksBetweenPagesStayInTheViewerAndWebLinksGoToTheDesktop() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    CHTMLHelp chm(help.contents(), prompter, opener);
    HelpWindow* window = chm.ShowHelpContents(1);
    QTextBrowser* browser = window->Browser();

    // A web link goes to the opener while the viewer stays on its page.
    emit browser->anchorClicked(QUrl("https://www.orvellan.example/x"));
    QCOMPARE(opener.opened, std::vector<std::string>{"https://www.orvellan.example/x"});
    QCOMPARE(window->CurrentFile(), help.Path("main.html"));

    emit browser->anchorClicked(QUrl("gone.html"));  // missing page: stay where we are
    QCOMPARE(window->CurrentFile(), help.Path("main.html"));

    // A link to another help page, fragment and all, moves the viewer and leaves the opener alone.
    emit browser->anchorClicked(QUrl("options.html#general"));
    QCOMPARE(window->CurrentFile(), help.Path("options.html"));
    QCOMPARE(opener.opened.size(), size_t{1});

    // backward goes through the viewer's history back to main.html.
    browser->backward();
    QCOMPARE(window->CurrentFile(), help.Path("main.html"));
  }

  void helpStaysUsableWhileAModalDialogWaits() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::SetHelpHost(prompter, opener, help.contents());
    QDialog dialog;
    QString shown;
    // The timer runs inside dialog.exec's loop while the dialog shows; the page reached is kept in
    // `shown` before reject ends exec.
    QTimer::singleShot(0, &dialog, [&] {
      // What the dialog's Help button does; then a click on the viewer's contents button, sent
      // the way the window system sends it, so a window blocked by the dialog would not get it.
      bw::ShowHelp(1000);
      if (HelpWindow* window = bw::HelpInstance()->Window()) {
        auto* contents = window->findChild<QToolButton*>("HelpContents");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          contents->mapTo(window, contents->rect().center()));
        shown = window->CurrentFile();
      }
      dialog.reject();
    });
    dialog.exec();
    QCOMPARE(shown, help.Path("index.html"));
  }

  void helpWindowIsFittedIntoTheScreen_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("fitted");
    // A screen's available part at (100, 50), 800 x 600; a frame of 4 around and 20 on top.
    QTest::newRow("inside stays") << QRect(200, 200, 300, 200) << QRect(200, 200, 300, 200);
    QTest::newRow("off the right and bottom")
        << QRect(700, 500, 300, 200) << QRect(596, 446, 300, 200);
    // Moved right and down to x 104 and y 70.
    QTest::newRow("off the left and top") << QRect(0, 0, 300, 200) << QRect(104, 70, 300, 200);
    // Cut to 800 - 8 = 792 by 600 - 24 = 576 and placed at 104, 70.
    QTest::newRow("too big") << QRect(50, 10, 1000, 900) << QRect(104, 70, 792, 576);
  }

  void helpWindowIsFittedIntoTheScreen() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, fitted);
    QCOMPARE(bw::FitIntoArea(wanted, QRect(100, 50, 800, 600), QMargins(4, 20, 4, 4)), fitted);
  }

  // The main window low at the right of its screen: the help opens over it, yet wholly on the
  // screen.
  void helpOpensOnTheScreenOfTheMainWindow() {
    HelpFolder help;
    RecordingPrompter prompter;
    RecordingOpener opener;
    bw::SetHelpHost(prompter, opener, help.contents());
    QMainWindow main;
    const QRect area = main.screen()->availableGeometry();
    // The main window starts 300 pixels left of the area's right edge and 200 above its bottom yet
    // is 400 by 300, so part of it lies off the area.
    main.setGeometry(area.right() - 300, area.bottom() - 200, 400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    bw::ShowHelp(1);

    HelpWindow* window = bw::HelpInstance()->Window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->screen(), main.screen());
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())));
    // As near the main window as the screen allows: its right and bottom edges are the screen's.
    QCOMPARE(window->frameGeometry().right(), area.right());
    QCOMPARE(window->frameGeometry().bottom(), area.bottom());
  }

  void shippedTopicPagesExistAndTheirLinksResolve() {
    const QDir folder(ShippedHelpFolder());
    QVERIFY2(folder.exists(), qPrintable(folder.path()));
    // The contents page plus the page each context names through HelpTopicPage.
    QStringList pages = {"index.html"};
    for (int context : {1, 1000, 2000, 3000}) {
      pages << QString::fromStdString(bw::HelpTopicPage(context));
    }
    QCOMPARE(pages,
             QStringList({"index.html", "main.html", "options.html", "project.html", "sync.html"}));
    // Captures the value of every href and src attribute on a page.
    const QRegularExpression links("(?:href|src)=\"([^\"]+)\"");
    for (const QString& page : pages) {
      QFile file(folder.filePath(page));
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
      const QString text = QString::fromUtf8(file.readAll());
      QVERIFY2(text.contains("<title>"), qPrintable(page));
      for (const QRegularExpressionMatch& link : links.globalMatch(text)) {
        const QUrl url(link.captured(1));
        // Links with a scheme may only be web or mail links, and they are not opened.
        if (!url.scheme().isEmpty()) {
          QVERIFY2(url.scheme() == "https" || url.scheme() == "http" || url.scheme() == "mailto",
                   qPrintable(page + ": " + url.toString()));
          continue;
        }
        // A link with only a fragment points into its own page.
        const QString target = url.path().isEmpty() ? page : url.path();
        QFile linked(folder.filePath(target));
        QVERIFY2(linked.open(QIODevice::ReadOnly), qPrintable(page + " -> " + url.toString()));
        if (url.hasFragment()) {
          // A fragment must match an id attribute in the page it points to.
          const QString id = "id=\"" + url.fragment() + "\"";
          QVERIFY2(QString::fromUtf8(linked.readAll()).contains(id),
                   qPrintable(page + " -> " + url.toString()));
        }
      }
    }
  }
};

BW_UI_TEST(HelpAboutTest);
#include "help_about_test.moc"
