// The desktop program with a large project, on Qt's offscreen platform: how long opening takes
// until the list is shown, switching the display filter from all files to new files and back,
// sorting the list by each column (with a few rows selected, which follow their rows), and the
// filter switches again while the list stays sorted.
//   QT_QPA_PLATFORM=offscreen gui_open_bench PROJECT.wfp
#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>

#include "offscreen_window.h"
#include "platform/document_opener.h"
#include "platform/prompter.h"
#include "storage/app_settings.h"
#include "ui/file_list_model.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"

namespace {

using bench::PrintingPrompter;
using bench::Timed;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_open_bench PROJECT.wfp\n");
    return 2;
  }
  const std::string project = argv[1];
  QTemporaryDir dir;
  bw::SettingsStore settings(dir.filePath("setting.ini").toStdString(), bw::RealFileSystem());
  settings.SaveSettings(settings.Defaults());
  PrintingPrompter prompter;
  bw::NullDocumentOpener opener;
  bw::FrmMainForm main(settings, prompter, opener);
  main.resize(1200, 800);
  main.show();
  QApplication::processEvents();

  bool opened = false;
  const double open_s = Timed([&] { opened = main.OpenProject(project); });
  if (!opened || !main.ActiveContents()) return 2;
  bw::FrmContents& contents = *main.ActiveContents();
  const int rows = contents.Model()->rowCount();
  const double to_new = Timed([&] { main.Dispatch("tShow1"); });
  const int new_rows = contents.Model()->rowCount();
  const double to_all = Timed([&] { main.Dispatch("tShow4"); });
  std::printf("rows %d  open until shown %.2f s  all -> new %.3f s (%d rows)  new -> all %.3f s\n",
              rows, open_s, to_new, new_rows, to_all);

  QTableView& list = *contents.List();
  for (int row : {0, rows / 2, rows - 1}) {
    list.selectionModel()->select(contents.Model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  static const char* const kColumns[] = {"name",   "size",     "modified", "CRC",
                                         "status", "old size", "old CRC"};
  std::printf("sort by");
  for (int column = 0; column < bw::FileListModel::kColumns; ++column) {
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      const double sort_s =
          Timed([&] { list.horizontalHeader()->setSortIndicator(column, order); });
      std::printf("  %s %s %.3f s", kColumns[column], order == Qt::AscendingOrder ? "up" : "down",
                  sort_s);
    }
  }
  std::printf("\n");
  list.horizontalHeader()->setSortIndicator(bw::FileListModel::kName, Qt::AscendingOrder);
  const double sorted_to_new = Timed([&] { main.Dispatch("tShow1"); });
  const double sorted_to_all = Timed([&] { main.Dispatch("tShow4"); });
  std::printf("sorted by name: all -> new %.3f s  new -> all %.3f s\n", sorted_to_new,
              sorted_to_all);
  main.close();
  return 0;
}
