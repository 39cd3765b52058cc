// The list of a content window: sorting by its columns (the selection follows its rows, equal
// keys keep their order), the filter line and the empty view's words, the old and new values of
// a changed row, the row menu and the folder filter.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "project/file_collection.h"
#include "support/recording_opener.h"
#include "support/recording_prompter.h"
#include "support/temp_tree.h"
#include "text/lang_text.h"
#include "ui/file_list_model.h"
#include "ui/file_list_view.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"
#include "ui/list_filter_line.h"
#include "ui/ui_test_registry.h"

using bw::FileListModel;
using bw::FileListView;
using bw::FileStatus;

namespace {

// A main window over a settings file of its own; every dialog answers Cancel.
struct Harness {
  // The folder holds the settings file and the project file and is removed with the harness; it is
  // declared first, so it already exists when `settings` is built from its path.
  QTemporaryDir dir;
  bw::SettingsStore settings{dir.filePath("setting.ini").toStdString(), bw::RealFileSystem()};
  bw::test::RecordingPrompter prompter;
  bw::test::RecordingOpener opener;
  std::unique_ptr<bw::FrmMainForm> main;

  Harness() {
    // The record is changed from the defaults and saved before the main window is built over the
    // same store.
    bw::AppSettingsRecord record = settings.Defaults();
    record.CHECKDOUBLE = true;
    record.EXCLUDE = false;
    settings.SaveSettings(record);
    main = std::make_unique<bw::FrmMainForm>(settings, prompter, opener);
    // The chooser ignores its flag and always names project.ssp in the temporary folder, so a save
    // or an open never waits on a file dialog.
    main->SetFileChooser([this](bool) { return dir.filePath("project.ssp").toStdString(); });
    bw::WindowDialogs& d = main->Dialogs();
    // Each hook answers as Cancel would: no project accepted, no folders to sync, and the options,
    // help, about and popup windows do nothing.
    d.project = [](int) { return false; };
    d.sync = [](int) -> std::optional<std::set<std::string>> { return std::nullopt; };
    d.options = [] {};
    d.help = [](int) {};
    d.about = [] {};
    d.popup = [](const std::string&) {};
    main->show();
  }
  // Sixteen No answers are queued before the window is destroyed, so any question its teardown
  // asks through the prompter is answered No.
  ~Harness() {
    prompter.answers.assign(16, bw::MessageAnswer::No);
    main.reset();
  }
};

// A checked and saved project over `tree`, checked again after: a.txt changed, sub/b.txt deleted.
struct ChangedProject {
  // The tree is declared before the harness, so it is built first and, since members are destroyed
  // in reverse order, outlives the window. Sizes: a.txt 5, sub/b.txt 5, sub/deep/c.txt 7 and
  // keep.txt 4 bytes.
  bw::test::TempTree tree{{"a.txt", "alpha"},
                          {"sub/b.txt", "bravo"},
                          {"sub/deep/c.txt", "charlie"},
                          {"keep.txt", "same"}};
  Harness h;
  bw::FrmContents* contents = nullptr;
  QString old_crc;  // a.txt's CRC before it changed

  // The order matters: the first run lists all four files, Save accepts them as the base for the
  // next run, the old CRC is read while a.txt still holds "alpha", and the second run then marks
  // a.txt Changed (5 to 13 bytes) and sub/b.txt Deleted, leaving c.txt and keep.txt Unchanged.
  ChangedProject() {
    h.main->Dispatch("tNew");
    contents = h.main->ActiveContents();
    contents->State().record.Path = tree.root();
    contents->State().record.IncludeSubfolders = true;
    h.main->Dispatch("tRun");
    contents->Save();
    old_crc = Cell(tree.Path("a.txt"), FileListModel::kCrc);
    tree.Write("a.txt", "alpha changed");
    std::filesystem::remove(tree.Path("sub/b.txt"));
    h.main->Dispatch("tRun");
  }
  FileListModel& model() const { return *contents->Model(); }
  FileListView& list() const { return *contents->List(); }
  // A path with no row gives "no row", so a comparison with a real value fails readably instead of
  // indexing row -1.
  QString Cell(const std::string& path, int column) const {
    const int row = model().RowOfKey(path);
    return row < 0 ? QString("no row") : model().index(row, column).data().toString();
  }
  // Row keys in display order, for checking what a sort or a filter did.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < model().rowCount(); ++row) rows.push_back(model().RowKey(row));
    return rows;
  }
  // Each path is added with Select|Rows through setCurrentIndex, so all of them end up selected
  // and the last one is current.
  void Select(const std::vector<std::string>& paths) const {
    list().clearSelection();
    for (const std::string& path : paths) {
      list().selectionModel()->setCurrentIndex(
          model().index(model().RowOfKey(path), 0),
          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
};

// Records with every column's value varied: few sizes and dates, so many keys are equal.
// The model lists records it only reads; the tests keep theirs writable to change them.
std::vector<const bw::FileClass*> Rows(const std::vector<bw::FileClass*>& rows) {
  // The model takes const pointers; this copies the writable ones so the records can still be
  // changed afterwards.
  return {rows.begin(), rows.end()};
}

// Builds `count` records in one collection from a fixed seed, so every run gets the same rows and
// the same ties.
struct ManyRecords {
  bw::FileCollection files;
  std::vector<bw::FileClass*> rows;

  explicit ManyRecords(int count) {
    uint32_t seed = 12345;
    // Each call steps the seed and returns 16 bits taken above its lowest 8, a value in 0..65535.
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) & 0xFFFF;
    };
    static const char* const kStatuses = "NCDU";
    for (int i = 0; i < count; ++i) {
      char name[64];
      // Folder and file names alternate case (Dir/dir, Fi/fi), so a name sort that compared case
      // would differ from ExpectedKey's lower-cased text; i * 7919 mod 100000 scatters the numbers
      // out of step with i.
      std::snprintf(name, sizeof name, "/p/%s%d/%sle%05u.txt", (i % 3) ? "dir" : "Dir", i % 7,
                    (i % 2) ? "Fi" : "fi", (i * 7919u) % 100000u);
      char crc[16];
      // Two draws make one 32-bit value, printed as eight hex digits.
      std::snprintf(crc, sizeof crc, "%08X", next() * 65536u + next());
      char date[32];
      // Only 12 months and 28 days give at most 336 dates, so many rows share a date.
      std::snprintf(date, sizeof date, "2024-%02u-%02u 10:00:00", 1 + next() % 12, 1 + next() % 28);
      bw::FileClass* file =
          files.Add(name, static_cast<int64_t>(next() % 5) * 100, crc, date, true);
      // One draw picks the status. Changed gets an old size of 0, 10 or 20 and an old CRC of its
      // own; Deleted keeps its last size in the old file (size + 1) and shows size 0.
      switch (kStatuses[next() % 4]) {
        case 'N':
          file->Tag = FileStatus::New;
          break;
        case 'C': {
          file->Tag = FileStatus::Changed;
          bw::FileClass& old = file->OldFile();
          old.FileSize = static_cast<int64_t>(next() % 3) * 10;
          char old_crc[16];
          std::snprintf(old_crc, sizeof old_crc, "%08X", next());
          old.CRC = old_crc;
          break;
        }
        case 'D':
          file->Tag = FileStatus::Deleted;
          file->OldFile().FileSize = file->FileSize + 1;
          file->FileSize = 0;
          break;
        default:
          file->Tag = FileStatus::Unchanged;
      }
      rows.push_back(file);
    }
  }
};

// What a column sorts by, written from the records' fields: a number, then a text.
std::tuple<int64_t, std::string> ExpectedKey(const bw::FileClass& f, int column) {
  // Only a Changed record has old values; for any other record `old` stays null and the old
  // columns get their empty keys.
  const bw::FileClass* old = f.Tag == FileStatus::Changed ? f.OldFileIfAny() : nullptr;
  switch (column) {
    case FileListModel::kName:
      // Names compare lower-cased, so "Dir3" and "dir3" count as the same text.
      return {0, QString::fromStdString(f.FileName).toLower().toStdString()};
    case FileListModel::kSize:  // a deleted file by its last size
      // A deleted row's last size lives in its old file, because its own FileSize is 0.
      return {f.Tag == FileStatus::Deleted ? f.OldFileIfAny()->FileSize : f.FileSize, ""};
    case FileListModel::kDate:
      return {0, f.FileModified.str()};
    case FileListModel::kCrc:
      return {0, f.CRC};
    case FileListModel::kStatus: {
      static const std::vector<FileStatus> kOrder = {FileStatus::New, FileStatus::Changed,
                                                     FileStatus::Deleted, FileStatus::Unchanged};
      // The key is the position in kOrder: New 0, Changed 1, Deleted 2, Unchanged 3.
      return {std::find(kOrder.begin(), kOrder.end(), f.Tag) - kOrder.begin(), ""};
    }
    case FileListModel::kOldSize:
      // Rows without an old size get -1, so ascending they come before any real old size, even 0.
      return {old ? old->FileSize : -1, ""};
    case FileListModel::kOldCrc:
      return {0, old ? old->CRC : ""};
    default:
      return {};
  }
}

// A set, so the check ignores the order in which rows were selected.
std::set<std::string> SelectedSet(const FileListView& view) {
  const std::vector<std::string> paths = view.SelectedPaths();
  return {paths.begin(), paths.end()};
}

}  // namespace

class FileListTest : public QObject {
  Q_OBJECT

 private slots:
  void sortingKeepsTheSelection_data();
  void sortingKeepsTheSelection();
  void headerClicksSortAndTurnTheOrder();
  void equalKeysKeepTheirOrder_data();
  void equalKeysKeepTheirOrder();
  void filterLineAndEmptyTextPerFilter();
  void emptyTextIsPainted();
  void changedAndDeletedRowsShowTheirOldValues();
  void sortSurvivesFilterChangesAndChecks();
  void filterSwitchOrdersAsAFreshSort_data();
  void filterSwitchOrdersAsAFreshSort();
  void rowMenuOpensCopiesAndFilters();
  void menuKeysOpenTheRowMenu();
  void folderFilterIsShownAndCleared();
};

void FileListTest::sortingKeepsTheSelection_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<Qt::SortOrder>("order");
  // Seven columns times two orders give fourteen data rows.
  const std::vector<std::pair<const char*, int>> columns = {
      {"name", FileListModel::kName},     {"size", FileListModel::kSize},
      {"modified", FileListModel::kDate}, {"crc", FileListModel::kCrc},
      {"status", FileListModel::kStatus}, {"old size", FileListModel::kOldSize},
      {"old crc", FileListModel::kOldCrc}};
  for (const auto& [name, column] : columns) {
    QTest::addRow("%s ascending", name) << column << Qt::AscendingOrder;
    QTest::addRow("%s descending", name) << column << Qt::DescendingOrder;
  }
}

void FileListTest::sortingKeepsTheSelection() {
  QFETCH(int, column);
  QFETCH(Qt::SortOrder, order);
  ManyRecords records(20000);
  FileListModel model;
  model.SetFileRows(Rows(records.rows));
  FileListView view(model);
  view.resize(600, 400);

  // Row 19999 is the last of the 20000; the keys are kept rather than row numbers, since sorting
  // moves every row.
  const std::vector<int> picked = {3, 4711, 19999, 250};  // the last one becomes current
  std::set<std::string> selected;
  for (int row : picked) {
    view.selectionModel()->setCurrentIndex(model.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selected.insert(model.RowKey(row));
  }
  const std::string current = model.RowKey(250);

  // Setting the header's indicator starts the model's sort, which SortColumn confirms.
  view.horizontalHeader()->setSortIndicator(column, order);
  QCOMPARE(model.SortColumn(), column);
  // Only neighbours are compared and not strictly: equal keys may stand either way, and a pair
  // fails only when the later key is strictly smaller ascending or strictly larger descending.
  for (int row = 0; row + 1 < model.rowCount(); ++row) {
    const auto a = ExpectedKey(*model.RecordAt(row), column);
    const auto b = ExpectedKey(*model.RecordAt(row + 1), column);
    if (order == Qt::AscendingOrder ? b < a : a < b) {
      QFAIL(qPrintable(QString("rows %1 and %2 out of order").arg(row).arg(row + 1)));
    }
  }
  QCOMPARE(SelectedSet(view), selected);
  QCOMPARE(model.RowKey(view.currentIndex().row()), current);

  // Sorted again by another column and back: still the same rows.
  view.horizontalHeader()->setSortIndicator(FileListModel::kName, Qt::DescendingOrder);
  // Sorting by name descending in between means the selection must survive two reorders, not only
  // one.
  view.horizontalHeader()->setSortIndicator(column, order);
  QCOMPARE(SelectedSet(view), selected);
  QCOMPARE(model.RowKey(view.currentIndex().row()), current);
}

void FileListTest::headerClicksSortAndTurnTheOrder() {
  ManyRecords records(50);
  FileListModel model;
  model.SetFileRows(Rows(records.rows));
  FileListView view(model);
  view.resize(900, 300);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QHeaderView* header = view.horizontalHeader();
  // -1 means unsorted: the rows stand as given.
  QCOMPARE(model.SortColumn(), -1);  // no sort before the first click
  // Ten pixels into the Size section, halfway down the header, is a point on that section at any
  // column width.
  const QPoint size_header(header->sectionViewportPosition(FileListModel::kSize) + 10,
                           header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size_header);
  QCOMPARE(model.SortColumn(), int(FileListModel::kSize));
  QCOMPARE(model.SortOrder(), Qt::AscendingOrder);
  QCOMPARE(header->sortIndicatorSection(), int(FileListModel::kSize));
  // A second click on the same section turns the order round.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size_header);
  QCOMPARE(model.SortOrder(), Qt::DescendingOrder);
  QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // Sizes tie often, so the first row's key need only be at least the last one's.
  QVERIFY(ExpectedKey(*model.RecordAt(0), FileListModel::kSize) >=
          ExpectedKey(*model.RecordAt(49), FileListModel::kSize));
}

using Sorts = std::vector<std::pair<int, Qt::SortOrder>>;
using Names = std::vector<std::string>;
// The metatypes let QTest data columns hold these vectors.
Q_DECLARE_METATYPE(Sorts)
Q_DECLARE_METATYPE(Names)

void FileListTest::equalKeysKeepTheirOrder_data() {
  QTest::addColumn<Sorts>("sorts");
  QTest::addColumn<Names>("expected");
  // Listed as d(10) a(20) b(10) c(20), all unchanged.
  const int name = FileListModel::kName;
  const int size = FileListModel::kSize;
  const int status = FileListModel::kStatus;
  const auto up = Qt::AscendingOrder;
  const auto down = Qt::DescendingOrder;
  // Size up keeps ties as listed: d before b at 10, a before c at 20.
  QTest::newRow("size up: ties as listed")
      << Sorts{{size, up}} << std::vector<std::string>{"/d", "/b", "/a", "/c"};
  // Descending still keeps each tie as listed: a, c at 20, then d, b at 10.
  QTest::newRow("size down: ties still as listed")
      << Sorts{{size, down}} << std::vector<std::string>{"/a", "/c", "/d", "/b"};
  // Name up gives a b c d; the size sort keeps that order within its ties: b d at 10, a c at 20.
  QTest::newRow("name then size up: ties by name")
      << Sorts{{name, up}, {size, up}} << std::vector<std::string>{"/b", "/d", "/a", "/c"};
  // Name down gives d c b a; size up then gives d b at 10 and c a at 20.
  QTest::newRow("name down then size up")
      << Sorts{{name, down}, {size, up}} << std::vector<std::string>{"/d", "/b", "/c", "/a"};
  // Every row is Unchanged, so neither status sort moves a row from the name-down order.
  QTest::newRow("all equal: the order shown stays")
      << Sorts{{name, down}, {status, up}, {status, down}}
      << std::vector<std::string>{"/d", "/c", "/b", "/a"};
  // Column -1 drops the sort and brings back the order the rows were given in.
  QTest::newRow("no sort: as listed again")
      << Sorts{{name, up}, {-1, up}} << std::vector<std::string>{"/d", "/a", "/b", "/c"};
}

void FileListTest::equalKeysKeepTheirOrder() {
  QFETCH(Sorts, sorts);
  QFETCH(Names, expected);
  bw::FileCollection files;
  std::vector<bw::FileClass*> rows;
  for (const auto& [name, size] : std::vector<std::pair<std::string, int64_t>>{
           {"/d", 10}, {"/a", 20}, {"/b", 10}, {"/c", 20}}) {
    rows.push_back(files.Add(name, size, "00000001", "2024-01-01 00:00:00", true));
    rows.back()->Tag = FileStatus::Unchanged;
  }
  FileListModel model;
  model.SetFileRows(Rows(rows));
  // The model is sorted directly, with no view or header involved.
  for (const auto& [column, order] : sorts) model.sort(column, order);
  std::vector<std::string> shown;
  for (int row = 0; row < model.rowCount(); ++row) shown.push_back(model.RowKey(row));
  QCOMPARE(shown, expected);
}

void FileListTest::filterLineAndEmptyTextPerFilter() {
  // The project has a Changed, b Deleted, c and keep Unchanged, nothing New and no two files with
  // equal contents, hence the counts below.
  ChangedProject p;
  struct Case {
    const char* key;
    const char* count;
    int rows;
    const char* empty;
  };
  const std::vector<Case> cases = {
      {"tShow4", "All files: 4", 4, "No files"},
      {"tShow1", "New files: 0", 0, "No new files"},
      {"tShow2", "Changed files: 1", 1, "No changed files"},
      {"tShow3", "Deleted files: 1", 1, "No deleted files"},
      {"tShow0", "Unchanged files: 2", 2, "No unchanged files"},
      {"tShow5", "Duplicate files: 0", 0, "No duplicate files"},
  };
  // Each key switches the filter; the line, the row count and the empty view's words must all
  // agree with it.
  for (const Case& c : cases) {
    p.h.main->Dispatch(c.key);
    QCOMPARE(p.contents->FilterLine()->Text(), QString(c.count));
    QCOMPARE(p.model().rowCount(), c.rows);
    QCOMPARE(p.list().EmptyText(), QString(c.empty));
  }
}

void FileListTest::emptyTextIsPainted() {
  FileListModel model;
  FileListView view(model);
  view.resize(400, 200);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  // The viewport is grabbed as images: setting the words must change the picture.
  const QImage blank = view.viewport()->grab().toImage();
  view.SetEmptyText("No deleted files");
  const QImage told = view.viewport()->grab().toImage();
  QVERIFY(blank != told);
  // Rows: the words go away.
  ManyRecords records(3);
  model.SetFileRows(Rows(records.rows));
  // With rows listed, clearing the words leaves the picture as it was, so the words are not
  // painted over rows.
  const QImage rows = view.viewport()->grab().toImage();
  view.SetEmptyText({});
  QCOMPARE(view.viewport()->grab().toImage(), rows);
}

void FileListTest::changedAndDeletedRowsShowTheirOldValues() {
  ChangedProject p;
  p.h.main->Dispatch("tShow4");
  const std::string a = p.tree.Path("a.txt");
  const std::string b = p.tree.Path("sub/b.txt");
  const std::string keep = p.tree.Path("keep.txt");
  QCOMPARE(p.Cell(a, FileListModel::kStatus), QString("Changed"));
  // a.txt went from "alpha", 5 bytes, to "alpha changed", 13 bytes.
  QCOMPARE(p.Cell(a, FileListModel::kSize), QString("13 Bytes"));
  QCOMPARE(p.Cell(a, FileListModel::kOldSize), QString("5 Bytes"));
  QCOMPARE(p.Cell(a, FileListModel::kOldCrc), p.old_crc);
  // Without this, an empty old CRC could match an empty cell and pass.
  QVERIFY(!p.old_crc.isEmpty());
  QVERIFY(p.Cell(a, FileListModel::kCrc) != p.old_crc);
  // A deleted file: its last size, no "old" values.
  QCOMPARE(p.Cell(b, FileListModel::kStatus), QString("Deleted"));
  // The deleted file's Size column shows its last size, the 5 bytes of "bravo", and its old
  // columns stay empty as an unchanged row's do.
  QCOMPARE(p.Cell(b, FileListModel::kSize), QString("5 Bytes"));
  QCOMPARE(p.Cell(b, FileListModel::kOldSize), QString());
  QCOMPARE(p.Cell(b, FileListModel::kOldCrc), QString());
  QCOMPARE(p.Cell(keep, FileListModel::kStatus), QString("Unchanged"));
  QCOMPARE(p.Cell(keep, FileListModel::kOldSize), QString());
  QCOMPARE(p.Cell(keep, FileListModel::kOldCrc), QString());
  // Old values stand beside the new ones.
  QHeaderView* header = p.list().horizontalHeader();
  // visualIndex is the position on screen, so Old size must sit right of Size whatever the logical
  // column order.
  QCOMPARE(header->visualIndex(FileListModel::kOldSize),
           header->visualIndex(FileListModel::kSize) + 1);
}

void FileListTest::sortSurvivesFilterChangesAndChecks() {
  ChangedProject p;
  p.h.main->Dispatch("tShow4");
  QHeaderView* header = p.list().horizontalHeader();
  // Descending by size: a 13, c 7, b 5 (its last size), keep 4.
  header->setSortIndicator(FileListModel::kSize, Qt::DescendingOrder);
  // sizes: a 13, c 7, b 5 (last), keep 4
  const std::vector<std::string> by_size = {p.tree.Path("a.txt"), p.tree.Path("sub/deep/c.txt"),
                                            p.tree.Path("sub/b.txt"), p.tree.Path("keep.txt")};
  QCOMPARE(p.Rows(), by_size);
  p.h.main->Dispatch("tShow0");
  // The Unchanged filter keeps c before keep, the same order the size sort gave.
  QCOMPARE(p.Rows(), (std::vector<std::string>{by_size[1], by_size[3]}));
  p.h.main->Dispatch("tShow5");  // the duplicates view keeps its groups: no sort shown
  QVERIFY(!header->isSortIndicatorShown());
  p.h.main->Dispatch("tShow4");
  // Leaving the duplicates view shows the indicator on Size again and restores the sorted rows.
  QVERIFY(header->isSortIndicatorShown());
  QCOMPARE(header->sortIndicatorSection(), int(FileListModel::kSize));
  QCOMPARE(p.Rows(), by_size);
  // A new run rebuilds the rows; their order and its direction stay.
  p.h.main->Dispatch("tRun");
  QCOMPARE(p.Rows(), by_size);
  QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A filter switch may take its order from the last sort instead of sorting again: whatever the
// sorts before and whatever changed meanwhile, the rows come out as a list given the same rows and
// sorted once would show them.
void FileListTest::filterSwitchOrdersAsAFreshSort_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<Qt::SortOrder>("order");
  QTest::addColumn<int>("before");  // a column sorted first (-1: none)
  QTest::addColumn<QString>("change");
  const std::vector<std::pair<const char*, int>> columns = {
      {"name", FileListModel::kName},     {"size", FileListModel::kSize},
      {"modified", FileListModel::kDate}, {"CRC", FileListModel::kCrc},
      {"status", FileListModel::kStatus}, {"old size", FileListModel::kOldSize},
      {"old CRC", FileListModel::kOldCrc}};
  // every third row; the same, one of them with a new key; a row the last sort never had; the
  // rows in another order; every row again.
  const std::vector<const char*> changes = {"subset", "key changed", "new row", "reordered", "all"};
  // Seven columns, two orders, two earlier sorts and five changes give 140 data rows.
  for (const auto& [name, column] : columns) {
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      // With no sort or a status sort first, the ties of the later sort start from different
      // orders.
      for (int before : {-1, int(FileListModel::kStatus)}) {
        for (const char* change : changes) {
          QTest::addRow("%s %s after %d, %s", name, order == Qt::AscendingOrder ? "up" : "down",
                        before, change)
              << column << order << before << QString(change);
        }
      }
    }
  }
}

void FileListTest::filterSwitchOrdersAsAFreshSort() {
  QFETCH(int, column);
  QFETCH(Qt::SortOrder, order);
  QFETCH(int, before);
  QFETCH(QString, change);
  ManyRecords m(300);
  FileListModel model;
  model.SetFileRows(Rows(m.rows));
  if (before >= 0) model.sort(before, Qt::AscendingOrder);
  model.sort(column, order);
  model.SetFileRows(Rows(m.rows));  // the sort made anew, from the list's own order

  std::vector<bw::FileClass*> rows;
  // Every third record, 100 of the 300, or all 300 for "all".
  for (size_t i = 0; i < m.rows.size(); i += change == "all" ? 1 : 3) rows.push_back(m.rows[i]);
  if (change == "key changed") {
    // The middle record is changed in place; it is the same record the model last sorted, so that
    // sort saw its old key.
    bw::FileClass& f = *rows[rows.size() / 2];
    f.FileName = "/p/aaa-renamed.txt";  // the collection is not asked for it again
    f.FileSize = 12345;
    f.FileModified = "2030-01-01 00:00:00";
    f.CRC = "00000001";
    f.Tag = f.Tag == FileStatus::New ? FileStatus::Unchanged : FileStatus::New;
  } else if (change == "new row") {
    // The added record goes in at position 5, a record the earlier sort never held.
    rows.insert(rows.begin() + 5,
                m.files.Add("/p/zz-new.txt", 200, "1234ABCD", "2024-05-05 10:00:00", true));
    rows[5]->Tag = FileStatus::New;
  } else if (change == "reordered") {
    std::reverse(rows.begin(), rows.end());
  }
  model.SetFileRows(Rows(rows));

  // The reference model gets its sort before any rows, so it sorts `rows` exactly once; both must
  // list the same keys row for row.
  FileListModel fresh;
  fresh.sort(column, order);
  fresh.SetFileRows(Rows(rows));
  QCOMPARE(model.rowCount(), fresh.rowCount());
  for (int row = 0; row < fresh.rowCount(); ++row) {
    QCOMPARE(model.RowKey(row), fresh.RowKey(row));
  }
}

void FileListTest::rowMenuOpensCopiesAndFilters() {
  ChangedProject p;
  p.h.main->Dispatch("tShow4");
  const std::string a = p.tree.Path("a.txt");
  const std::string b = p.tree.Path("sub/b.txt");
  const std::string c = p.tree.Path("sub/deep/c.txt");
  // The menu is fetched each time and its actions found by object name.
  auto action = [&](const char* name) {
    QMenu* menu = p.list().ContextMenu();
    return menu->findChild<QAction*>(name);
  };

  // a.txt lies at the root of the tree, so Open Folder opens the root.
  p.Select({a});
  QVERIFY(action("ListOpen")->isEnabled());
  action("ListOpen")->trigger();
  action("ListOpenFolder")->trigger();
  QCOMPARE(p.h.opener.opened, (std::vector<std::string>{a, p.tree.root()}));

  // A deleted file cannot be opened, its folder can; the paths of every selected row are copied,
  // in list order, the menu's file actions use the current row.
  p.h.opener.opened.clear();
  // Selecting c then b makes the deleted b current, so Open is off while its folder, sub, can
  // still be opened.
  p.Select({c, b});
  QVERIFY(!action("ListOpen")->isEnabled());
  QVERIFY(action("ListOpenFolder")->isEnabled());
  action("ListOpenFolder")->trigger();
  QCOMPARE(p.h.opener.opened, (std::vector<std::string>{p.tree.Path("sub")}));
  action("ListCopyPath")->trigger();
  // The expected clipboard follows list order, which is left to the model here, so it is worked
  // out from Rows.
  const std::vector<std::string> rows = p.Rows();
  const bool b_first =
      std::find(rows.begin(), rows.end(), b) < std::find(rows.begin(), rows.end(), c);
  const QString both =
      b_first ? QString::fromStdString(b + "\n" + c) : QString::fromStdString(c + "\n" + b);
  QCOMPARE(QApplication::clipboard()->text(), both);
  QApplication::clipboard()->clear();
  // Ctrl+C on the list copies the same text as the menu action.
  QTest::keyClick(&p.list(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), both);

  // Show only this folder: the current row's folder and what lies below it.
  action("ListOnlyFolder")->trigger();
  // The folder is the current row b's, sub; c in sub/deep stays listed because subfolders count.
  QCOMPARE(p.model().FolderFilter(), p.tree.Path("sub"));
  const std::vector<std::string> in_sub = p.Rows();
  QCOMPARE(std::set<std::string>(in_sub.begin(), in_sub.end()), (std::set<std::string>{b, c}));
  QCOMPARE(p.model().RowKey(p.list().currentIndex().row()), b);

  // Never in the duplicates view.
  p.h.main->Dispatch("tShow5");
  QVERIFY(!action("ListOnlyFolder")->isEnabled());
}

void FileListTest::menuKeysOpenTheRowMenu() {
  ChangedProject p;
  p.h.main->Dispatch("tShow4");
  p.list().setFocus();
  // The menu is found by object name under the list.
  QMenu* menu = p.list().findChild<QMenu*>("ListMenu");
  QVERIFY(menu);
  // Without a selected row there is nothing to act on.
  p.list().clearSelection();
  // Shift+F10 with no row selected must open nothing.
  QTest::keyClick(&p.list(), Qt::Key_F10, Qt::ShiftModifier);
  QVERIFY(!menu->isVisible());
  p.Select({p.tree.Path("keep.txt")});
  for (auto [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
           {Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
    QTest::keyClick(&p.list(), key, modifiers);
    // QTRY_VERIFY polls, since the menu may show only after more events are handled.
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
  }
  // A right-click on a row outside the selection selects that row first.
  const std::string a = p.tree.Path("a.txt");
  QWidget* viewport = p.list().viewport();
  // The centre of column 1 in a's row, while only keep.txt is selected.
  const QPoint at = p.list().visualRect(p.model().index(p.model().RowOfKey(a), 1)).center();
  // Sent to the viewport as a mouse context request at that point, with its global position.
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &click);
  QTRY_VERIFY(menu->isVisible());
  QCOMPARE(p.list().SelectedPaths(), (std::vector<std::string>{a}));
  menu->close();
}

void FileListTest::folderFilterIsShownAndCleared() {
  ChangedProject p;
  p.h.main->Dispatch("tShow4");
  p.Select({p.tree.Path("sub/deep/c.txt")});
  p.list().ContextMenu()->findChild<QAction*>("ListOnlyFolder")->trigger();
  // Two spaces separate the count from the folder words.
  const QString folder_line =
      "All files: 1  " + QString::fromStdString("Only in folder " + p.tree.Path("sub/deep"));
  QCOMPARE(p.contents->FilterLine()->Text(), folder_line);
  // The folder stays through other filters.
  p.h.main->Dispatch("tShow3");
  // No deleted file lies in sub/deep, so the count is 0 while the folder part stays.
  QCOMPARE(p.model().rowCount(), 0);
  QCOMPARE(
      p.contents->FilterLine()->Text(),
      "Deleted files: 0  " + QString::fromStdString("Only in folder " + p.tree.Path("sub/deep")));
  p.h.main->Dispatch("tShow4");
  QCOMPARE(p.Rows(), (std::vector<std::string>{p.tree.Path("sub/deep/c.txt")}));
  p.Select({p.tree.Path("sub/deep/c.txt")});

  auto* clear = p.contents->FilterLine()->findChild<QPushButton*>("ListFolderClear");
  QVERIFY(!clear->isHidden());
  QCOMPARE(clear->text(), QString("Show all folders"));
  // Clearing the folder returns the line to the plain count and hides the button.
  QTest::mouseClick(clear, Qt::LeftButton);
  QCOMPARE(p.model().FolderFilter(), std::string());
  QCOMPARE(p.contents->FilterLine()->Text(), QString("All files: 4"));
  QVERIFY(clear->isHidden());
  QCOMPARE(p.model().rowCount(), 4);
  // The row that was current stays current.
  QCOMPARE(p.model().RowKey(p.list().currentIndex().row()), p.tree.Path("sub/deep/c.txt"));
}

BW_UI_TEST(FileListTest);
#include "file_list_test.moc"
