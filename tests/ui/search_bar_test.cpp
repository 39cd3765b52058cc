// The search bar from the keyboard: it takes the focus, steps from hit to hit round the list with
// the focus left in the box, tells "not found" in itself without a message box, closes with Esc,
// and can list only the hits.
#include "ui/search_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "support/temp_tree.h"
#include "text/lang_text.h"
#include "ui/list_search.h"
#include "ui/main_window_harness.h"
#include "ui/ui_test_registry.h"

using bw::FrmContents;
using bw::SearchField;
using bw::test::MainWindowHarness;
using bw::test::TempTree;

namespace {

// Shown in the list as /a1.txt, /a2.txt, /b.txt, /c.log, /sub/A3.txt, in the order the folder
// walk met them.
TempTree FiveFiles() {
  return TempTree({{"a1.txt", "1"},
                   {"b.txt", "22"},
                   {"a2.txt", "333"},
                   {"c.log", "4444"},
                   {"sub/A3.txt", "55555"}});
}

const QStringList kAllRows = {"/a1.txt", "/a2.txt", "/b.txt", "/c.log", "/sub/A3.txt"};

// The rows as the list shows them (a QStringList, so a failed comparison prints them).
QStringList Rows(const FrmContents& contents) {
  QStringList names;
  for (int row = 0; row < contents.Model()->rowCount(); ++row) {
    names << QString::fromStdString(contents.Model()->DisplayName(row));
  }
  return names;
}

QStringList Sorted(QStringList names) {
  names.sort();
  return names;
}

// `names` in the order the list shows them.
QStringList InListOrder(const FrmContents& contents, const QStringList& names) {
  QStringList ordered;
  for (const QString& name : Rows(contents)) {
    if (names.contains(name)) ordered << name;
  }
  return ordered;
}

std::string Selected(const FrmContents& contents) {
  const int row = contents.SelectedRow();
  return row < 0 ? std::string() : contents.Model()->DisplayName(row);
}

// No message box may show: the bar tells everything itself.
void FailOnAnyMessage(MainWindowHarness& h) {
  h.prompter.on_show = [](const bw::test::RecordingPrompter::Shown& shown) {
    QFAIL(("a message box was shown: " + shown.prompt).c_str());
  };
}

// A main window that has the keyboard, over a checked project of FiveFiles().
struct SearchFixture {
  TempTree tree = FiveFiles();
  MainWindowHarness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  bw::SearchBar* bar = h.main->SearchBar();
  QLineEdit* box = bar->Box();

  SearchFixture() {
    FailOnAnyMessage(h);
    h.main->activateWindow();
  }
  bool Ready() { return QTest::qWaitForWindowActive(h.main.get()) && contents; }
  void Field(SearchField field) {
    bar->Field()->setCurrentIndex(bar->Field()->findData(static_cast<int>(field)));
  }
  bool BoxHasFocus() const { return QApplication::focusWidget() == box; }
};

}  // namespace

class SearchBarTest : public QObject {
  Q_OBJECT

 private slots:
  void stepGoesRoundTheList_data();
  void stepGoesRoundTheList();
  void stepsFromTheKeyboard_data();
  void stepsFromTheKeyboard();
  void notFoundIsToldInTheBarAndKeepsTheText();
  void focusOpensInTheBoxAndEscReturnsItToTheList();
  void optionListsOnlyTheHits();
};

void SearchBarTest::stepGoesRoundTheList_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("from");  // -1: a new search
  QTest::addColumn<bool>("backward");
  QTest::addColumn<QList<int>>("hits");
  QTest::addColumn<int>("expected");  // -1: no hit
  QTest::addColumn<bool>("wrapped");

  const QList<int> one_and_three = {1, 3};
  QTest::newRow("new search forward: first hit") << 5 << -1 << false << one_and_three << 1 << false;
  QTest::newRow("new search backward: last hit") << 5 << -1 << true << one_and_three << 3 << false;
  QTest::newRow("forward to the next hit") << 5 << 1 << false << one_and_three << 3 << false;
  QTest::newRow("forward past the end") << 5 << 3 << false << one_and_three << 1 << true;
  QTest::newRow("backward to the previous hit") << 5 << 3 << true << one_and_three << 1 << false;
  QTest::newRow("backward past the top") << 5 << 1 << true << one_and_three << 3 << true;
  QTest::newRow("from the last row") << 5 << 4 << false << QList<int>{0} << 0 << true;
  QTest::newRow("from the first row back") << 5 << 0 << true << QList<int>{4} << 4 << true;
  QTest::newRow("the only hit is where we are") << 5 << 2 << false << QList<int>{2} << 2 << true;
  QTest::newRow("no hit") << 5 << 2 << false << QList<int>{} << -1 << false;
  QTest::newRow("empty list") << 0 << -1 << false << QList<int>{} << -1 << false;
  QTest::newRow("a row the list no longer has") << 3 << 7 << false << QList<int>{2} << 2 << false;
}

void SearchBarTest::stepGoesRoundTheList() {
  QFETCH(int, rows);
  QFETCH(int, from);
  QFETCH(bool, backward);
  QFETCH(QList<int>, hits);
  QFETCH(int, expected);
  QFETCH(bool, wrapped);
  const auto step = bw::StepToHit(rows, from < 0 ? std::nullopt : std::optional<int>(from),
                                  backward, [&](int row) { return hits.contains(row); });
  QCOMPARE(step ? step->row : -1, expected);
  if (step) QCOMPARE(step->wrapped, wrapped);
}

void SearchBarTest::stepsFromTheKeyboard_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("crc_of");    // when given, the text is the CRC of this file
  QTest::addColumn<QStringList>("hits");  // the files that match, in any order
  // E Enter, e Shift+Enter, F F3, f Shift+F3 (all in the box); > Forward and < Back (the tools).
  QTest::addColumn<QString>("steps");
  // After each step: the hit selected, counted in the list's order (the order of the folder
  // walk), and the note of the bar ("", "top" or "bottom").
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<QStringList>("notes");

  const int name = static_cast<int>(SearchField::Name);
  const QStringList with_a = {"/a1.txt", "/a2.txt", "/sub/A3.txt"};
  QTest::newRow("Enter goes round from the end to the top, case ignored")
      << name << "a"
      << "" << with_a << "EEEE" << QList<int>{0, 1, 2, 0} << QStringList{"", "", "", "top"};
  QTest::newRow("Shift+F3 starts at the last hit and goes round the top")
      << name << "A"
      << "" << with_a << "ffff" << QList<int>{2, 1, 0, 2} << QStringList{"", "", "", "bottom"};
  QTest::newRow("F3, Shift+Enter and the tools step both ways")
      << name << "a"
      << "" << with_a << "F>e<" << QList<int>{0, 1, 0, 2} << QStringList{"", "", "", "bottom"};
  QTest::newRow("a single hit is found again round the list")
      << static_cast<int>(SearchField::Extension) << "LOG"
      << "" << QStringList{"/c.log"} << "EE" << QList<int>{0, 0} << QStringList{"", "top"};
  QTest::newRow("the folder field")
      << static_cast<int>(SearchField::Folder) << "sub/"
      << "" << QStringList{"/sub/A3.txt"} << "Ef" << QList<int>{0, 0} << QStringList{"", "bottom"};
  QTest::newRow("the CRC field") << static_cast<int>(SearchField::Crc) << ""
                                 << "b.txt" << QStringList{"/b.txt"} << "E" << QList<int>{0}
                                 << QStringList{""};
}

void SearchBarTest::stepsFromTheKeyboard() {
  QFETCH(int, field);
  QFETCH(QString, text);
  QFETCH(QString, crc_of);
  QFETCH(QStringList, hits);
  QFETCH(QString, steps);
  QFETCH(QList<int>, selected);
  QFETCH(QStringList, notes);
  SearchFixture f;
  QVERIFY(f.Ready());
  QCOMPARE(Sorted(Rows(*f.contents)), kAllRows);
  hits = InListOrder(*f.contents, hits);
  if (!crc_of.isEmpty()) {
    const bw::FileListModel* model = f.contents->Model();
    const int row = model->RowOfKey(f.tree.Path(crc_of.toStdString()));
    text = QString::fromStdString(model->RecordAt(row)->CRC).toLower();
  }
  f.h.main->Dispatch("tSearch");
  f.Field(static_cast<SearchField>(field));
  QTest::keyClicks(f.box, text);
  for (qsizetype i = 0; i < steps.size(); ++i) {
    switch (steps[i].toLatin1()) {
      case 'E':
        QTest::keyClick(f.box, Qt::Key_Return);
        break;
      case 'e':
        QTest::keyClick(f.box, Qt::Key_Return, Qt::ShiftModifier);
        break;
      case 'F':
        QTest::keyClick(f.box, Qt::Key_F3);
        break;
      case 'f':
        QTest::keyClick(f.box, Qt::Key_F3, Qt::ShiftModifier);
        break;
      case '>':
        f.h.main->Dispatch("tSearchForward");
        break;
      case '<':
        f.h.main->Dispatch("tSearchBack");
        break;
    }
    const QString step = QString("step %1 (%2)").arg(i + 1).arg(steps[i]);
    QVERIFY2(QString::fromStdString(Selected(*f.contents)) == hits[selected[i]],
             qPrintable(step + ": " + QString::fromStdString(Selected(*f.contents))));
    const char* note = notes[i] == "top"      ? "TXT_SEARCH_FROM_TOP"
                       : notes[i] == "bottom" ? "TXT_SEARCH_FROM_BOTTOM"
                                              : nullptr;
    QCOMPARE(f.bar->Note()->text(), note ? QString::fromStdString(bw::LangText(note)) : QString());
    // The keys keep working: the focus never leaves the box, and the text stays.
    QVERIFY2(f.BoxHasFocus(), qPrintable(step));
    QCOMPARE(f.box->text(), text);
  }
}

void SearchBarTest::notFoundIsToldInTheBarAndKeepsTheText() {
  SearchFixture f;
  QVERIFY(f.Ready());
  f.h.main->Dispatch("tSearch");
  QTest::keyClicks(f.box, "a2");
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(Selected(*f.contents), std::string("/a2.txt"));

  // Typed on: nothing matches. The text stays, the bar says so, the hit stays selected.
  QTest::keyClicks(f.box, "zz");
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(f.box->text(), QString("a2zz"));
  QCOMPARE(f.bar->Note()->text(), QString::fromStdString(bw::LangText("TXT_SEARCH_NOT_FOUND")));
  QVERIFY(f.bar->ShowsNotFound());
  QVERIFY(f.box->palette().color(QPalette::Base) !=
          f.bar->Field()->palette().color(QPalette::Base));
  QCOMPARE(Selected(*f.contents), std::string("/a2.txt"));
  QVERIFY(f.BoxHasFocus());
  // Again, and with the other keys: still nothing, still no box.
  QTest::keyClick(f.box, Qt::Key_F3, Qt::ShiftModifier);
  f.h.main->Dispatch("tSearchForward");
  QVERIFY(f.bar->ShowsNotFound());
  QCOMPARE(f.box->text(), QString("a2zz"));

  // Mending the text clears the warning; the next Enter finds again.
  QTest::keyClick(f.box, Qt::Key_Backspace);
  QVERIFY(!f.bar->ShowsNotFound());
  QVERIFY(f.bar->Note()->text().isEmpty());
  QCOMPARE(f.box->palette().color(QPalette::Base), f.bar->Field()->palette().color(QPalette::Base));
  QTest::keyClick(f.box, Qt::Key_Backspace);
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(Selected(*f.contents), std::string("/a2.txt"));

  // An empty box asks for text in the bar as well.
  f.box->clear();
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(f.bar->Note()->text(), QString::fromStdString(bw::LangText("TXT_EMPTYFIELD")));
  QCOMPARE(Selected(*f.contents), std::string("/a2.txt"));

  // Next from elsewhere (F3 through the window) with the bar closed and no text opens the bar
  // for the text.
  QTest::keyClick(f.box, Qt::Key_Escape);
  QVERIFY(f.bar->isHidden());
  f.contents->FindNext();
  QVERIFY(!f.bar->isHidden());
  QVERIFY(f.BoxHasFocus());
  QCOMPARE(f.bar->Note()->text(), QString::fromStdString(bw::LangText("TXT_EMPTYFIELD")));
  QVERIFY(f.h.prompter.shown.empty());
}

void SearchBarTest::focusOpensInTheBoxAndEscReturnsItToTheList() {
  SearchFixture f;
  QVERIFY(f.Ready());
  f.contents->List()->setFocus();
  QVERIFY(f.bar->isHidden());
  f.h.main->Dispatch("tSearch");
  QVERIFY(!f.bar->isHidden());
  QVERIFY(f.h.main->Tool("tSearch")->isChecked());
  QVERIFY(f.BoxHasFocus());
  // Back and Forward have something to look for only with text in the box.
  QVERIFY(!f.h.main->Tool("tSearchBack")->isEnabled());
  QVERIFY(!f.h.main->Tool("tSearchForward")->isEnabled());

  // Enter twice steps twice: the first Enter leaves the focus where the second needs it.
  const QStringList hits =
      InListOrder(*f.contents, {"/a1.txt", "/a2.txt", "/b.txt", "/sub/A3.txt"});
  auto selected = [&] { return QString::fromStdString(Selected(*f.contents)); };
  QTest::keyClicks(f.box, "txt");
  QVERIFY(f.h.main->Tool("tSearchBack")->isEnabled());
  QVERIFY(f.h.main->Tool("tSearchForward")->isEnabled());
  QTest::keyClick(f.box, Qt::Key_Return);
  QVERIFY(f.BoxHasFocus());
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(selected(), hits[1]);
  QVERIFY(f.BoxHasFocus());

  // Esc closes the bar and the keys go back to the list, on the row found.
  QTest::keyClick(f.box, Qt::Key_Escape);
  QVERIFY(f.bar->isHidden());
  QVERIFY(!f.h.main->Tool("tSearch")->isChecked());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.contents->List()));
  QCOMPARE(selected(), hits[1]);

  // Opened again: the focus is in the box with the text selected, so typing replaces it; F3
  // goes on from the selected row.
  f.h.main->Dispatch("tSearch");
  QVERIFY(f.BoxHasFocus());
  QCOMPARE(f.box->selectedText(), QString("txt"));
  QTest::keyClick(f.box, Qt::Key_F3);
  QCOMPARE(selected(), hits[2]);

  // Esc from the other controls of the bar closes it too.
  f.bar->Field()->setFocus();
  QTest::keyClick(f.bar->Field(), Qt::Key_Escape);
  QVERIFY(f.bar->isHidden());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.contents->List()));
}

void SearchBarTest::optionListsOnlyTheHits() {
  SearchFixture f;
  QVERIFY(f.Ready());
  f.h.main->Dispatch("tSearch");
  const QStringList all = Rows(*f.contents);
  QTest::keyClicks(f.box, "a");
  QCOMPARE(Rows(*f.contents), all);  // the option is off
  f.bar->HitsOnly()->setChecked(true);
  QCOMPARE(Sorted(Rows(*f.contents)), (QStringList{"/a1.txt", "/a2.txt", "/sub/A3.txt"}));
  QCOMPARE(f.h.Pane("mTotal"), QString("3"));

  // The list follows the typing once it pauses, or at once on Enter.
  QTest::keyClicks(f.box, "2");
  QTRY_COMPARE(Rows(*f.contents), QStringList{"/a2.txt"});
  QCOMPARE(f.h.Pane("mTotal"), QString("1"));
  f.box->setText("b.");
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(Rows(*f.contents), QStringList{"/b.txt"});
  QCOMPARE(Selected(*f.contents), std::string("/b.txt"));
  QVERIFY(f.BoxHasFocus());

  // The field counts too; the selected row stays selected when the option goes off.
  f.Field(SearchField::Extension);
  f.box->setText("log");
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(Rows(*f.contents), QStringList{"/c.log"});
  f.bar->HitsOnly()->setChecked(false);
  QCOMPARE(Rows(*f.contents), all);
  QCOMPARE(Selected(*f.contents), std::string("/c.log"));
  QCOMPARE(f.h.Pane("mTotal"), QString("5"));

  // Only while the bar shows, and only with something to look for.
  f.bar->HitsOnly()->setChecked(true);
  QCOMPARE(Rows(*f.contents), QStringList{"/c.log"});
  QTest::keyClick(f.box, Qt::Key_Escape);
  QCOMPARE(Rows(*f.contents), all);
  f.h.main->Dispatch("tSearch");
  QCOMPARE(Rows(*f.contents), QStringList{"/c.log"});
  f.box->clear();
  QTRY_COMPARE(Rows(*f.contents), all);

  // Nothing matches: an empty list, and the bar says why.
  f.box->setText("zzz");
  QTest::keyClick(f.box, Qt::Key_Return);
  QCOMPARE(f.contents->Model()->rowCount(), 0);
  QCOMPARE(f.h.Pane("mTotal"), QString("0"));
  QVERIFY(f.bar->ShowsNotFound());

  // Another check keeps listing only the hits.
  f.tree.Write("new.log", "new");
  f.box->setText("log");
  QTest::keyClick(f.box, Qt::Key_Return);
  f.h.main->Dispatch("tRun");
  QCOMPARE(Sorted(Rows(*f.contents)), (QStringList{"/c.log", "/new.log"}));
}

#include "search_bar_test.moc"

BW_UI_TEST(SearchBarTest);
