// The duplicates view and its counts: the total counts files, never the group header rows; the
// duplicate count and the listed groups agree, also after Save; the groups keep the engine's
// order; listing only the hits of a search keeps the header of each group with a hit.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "support/temp_tree.h"
#include "ui/main_window_harness.h"
#include "ui/search_bar.h"
#include "ui/ui_test_registry.h"

using bw::FrmContents;
using bw::test::MainWindowHarness;
using bw::test::TempTree;

namespace {

// Two groups: three files of "three", two of "same"; one file of its own.
TempTree TwoGroups() {
  return TempTree({{"a.txt", "same"},
                   {"b.txt", "same"},
                   {"c.bin", "three"},
                   {"d.bin", "three"},
                   {"sub/e.bin", "three"},
                   {"u.txt", "unique"}});
}

struct ViewCounts {
  int headers = 0;
  int files = 0;
};

ViewCounts CountRows(const FrmContents& contents) {
  ViewCounts counts;
  for (int row = 0; row < contents.Model()->rowCount(); ++row) {
    ++(contents.Model()->IsGroupHeader(row) ? counts.headers : counts.files);
  }
  return counts;
}

}  // namespace

class DuplicateViewTest : public QObject {
  Q_OBJECT

 private slots:
  void totalCountsFilesAndTheCountSurvivesSave();
  void groupsKeepTheEngineOrder();
  void onlyTheHitsKeepTheirGroupHeader();
};

void DuplicateViewTest::totalCountsFilesAndTheCountSurvivesSave() {
  TempTree tree = TwoGroups();
  MainWindowHarness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  QCOMPARE(h.Pane("mDublicates"), QString("5"));
  h.main->Dispatch("tShow5");
  ViewCounts shown = CountRows(*contents);
  QCOMPARE(shown.headers, 2);
  QCOMPARE(shown.files, 5);
  QCOMPARE(h.Pane("mTotal"), QString("5"));

  // Save accepts the statuses; the groups stay, and so does their count.
  h.main->Dispatch("tSave");
  QVERIFY(!contents->State().record.Modified);
  QCOMPARE(contents->getFilter(), bw::FileView::Duplicates);
  shown = CountRows(*contents);
  QCOMPARE(shown.headers, 2);
  QCOMPARE(shown.files, 5);
  QCOMPARE(h.Pane("mDublicates"), QString("5"));
  QCOMPARE(h.Pane("mTotal"), QString("5"));
  QCOMPARE(contents->getStatString(), std::string("6|0|0|0|5"));

  // Through another view and back, and after Save As.
  h.main->Dispatch("tShow4");
  QCOMPARE(h.Pane("mTotal"), QString("6"));
  QCOMPARE(h.Pane("mDublicates"), QString("5"));
  h.main->Dispatch("tShow5");
  QCOMPARE(h.Pane("mTotal"), QString("5"));
  h.main->Dispatch("mSaveAs");
  QCOMPARE(h.Pane("mDublicates"), QString("5"));
  QCOMPARE(CountRows(*contents).files, 5);
  QVERIFY(h.prompter.shown.empty());
}

void DuplicateViewTest::groupsKeepTheEngineOrder() {
  TempTree tree = TwoGroups();
  MainWindowHarness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  h.main->Dispatch("tShow5");
  std::vector<std::string> engine;
  for (const auto& group : contents->State().DuplicateGroups) {
    engine.push_back("ROOT-" + group->Key);
  }
  std::vector<std::string> listed;
  for (int row = 0; row < contents->Model()->rowCount(); ++row) {
    if (contents->Model()->IsGroupHeader(row)) listed.push_back(contents->Model()->RowKey(row));
  }
  QCOMPARE(engine.size(), size_t(2));
  QCOMPARE(listed, engine);
}

void DuplicateViewTest::onlyTheHitsKeepTheirGroupHeader() {
  TempTree tree = TwoGroups();
  MainWindowHarness h;
  FrmContents* contents = h.CheckedProject(tree.root());
  h.main->Dispatch("tShow5");
  bw::SearchBar* bar = h.main->SearchBar();
  h.main->Dispatch("tSearch");
  bar->Box()->setText("e.bin");
  bar->HitsOnly()->setChecked(true);
  QCOMPARE(contents->Model()->rowCount(), 2);
  QVERIFY(contents->Model()->IsGroupHeader(0));
  QCOMPARE(contents->Model()->DisplayName(1), std::string("/sub/e.bin"));
  QCOMPARE(h.Pane("mTotal"), QString("1"));

  // A header is no hit: stepping finds only files.
  bar->Box()->setText(".bin");
  QTest::keyClick(bar->Box(), Qt::Key_Return);
  const ViewCounts shown = CountRows(*contents);
  QCOMPARE(shown.headers, 1);
  QCOMPARE(shown.files, 3);
  QCOMPARE(h.Pane("mTotal"), QString("3"));
  for (int step = 0; step < 4; ++step) {
    QVERIFY(!contents->Model()->IsGroupHeader(contents->SelectedRow()));
    QTest::keyClick(bar->Box(), Qt::Key_Return);
  }
  QVERIFY(h.prompter.shown.empty());
}

#include "duplicate_view_test.moc"

BW_UI_TEST(DuplicateViewTest);
