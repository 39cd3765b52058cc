#include "project/file_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project_state.h"

namespace bw {
namespace {

FileCollection Files(const std::vector<std::string>& names) {
  FileCollection files{PathKeyPolicy(CaseRule::Sensitive)};
  for (const std::string& name : names) files.Add(name, 1, "1", "2024-01-01 00:00:00", true);
  return files;
}

std::vector<std::string> Names(const FileTable& table) {
  std::vector<std::string> names;
  for (const FileClass& f : table) names.push_back(f.FileName.str());
  return names;
}

// A snapshot shares the list until one side changes it; the other keeps seeing what it saw, and
// reading never copies.
TEST(FileTable, ASnapshotKeepsItsVersion) {
  FileTable table(Files({"/a", "/b"}));
  const FileTable snapshot = table;
  EXPECT_TRUE(table.Shared());
  EXPECT_EQ(&table.Files(), &snapshot.Files());
  EXPECT_EQ(table.Item("/a"), snapshot.Item("/a"));
  EXPECT_EQ(Names(table), Names(snapshot));
  EXPECT_TRUE(table.Shared());  // reading left it shared

  table.Edit().Remove("/a");
  table.Edit().Item("/b")->FileSize = 7;
  table.Edit().Add("/c", 3, "3", "2024-01-01 00:00:00", true);
  EXPECT_FALSE(table.Shared());
  EXPECT_EQ(Names(table), (std::vector<std::string>{"/b", "/c"}));
  EXPECT_EQ(Names(snapshot), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(snapshot.Item("/b")->FileSize, 1);
  EXPECT_EQ(table.Item("/b")->FileSize, 7);

  // A list given whole replaces this table's, never the snapshot's.
  FileTable other = snapshot;
  other = Files({"/z"});
  EXPECT_EQ(Names(other), std::vector<std::string>{"/z"});
  EXPECT_EQ(Names(snapshot), (std::vector<std::string>{"/a", "/b"}));
}

// A table nobody shares is changed in place: its records stay where they are.
TEST(FileTable, AnUnsharedTableIsChangedInPlace) {
  FileTable table(Files({"/a"}));
  const FileClass* before = table.Item("/a");
  table.Edit().Item("/a")->FileSize = 5;
  EXPECT_EQ(table.Item("/a"), before);
  {
    const FileTable snapshot = table;  // gone again before the next change
  }
  table.Edit().Item("/a")->FileSize = 6;
  EXPECT_EQ(table.Item("/a"), before);
}

// The statuses a state gives its list do not copy a list a task's snapshot shares, unless a
// status really changes; a task's snapshot of the state sees the lists as they were taken.
TEST(FileTable, ClassifyingAgainLeavesASharedListShared) {
  ProjectState state{PathKeyPolicy(CaseRule::Sensitive)};
  state.record.Path = "/w";
  state.SetBaseline(Files({"/w/a", "/w/b"}));
  state.RebuildWorkingFromBaseline();
  state.WorkingFromCheck = true;
  for (const char* name : {"/w/a", "/w/b"}) state.WorkingFiles.Edit().Item(name)->DoExist = true;
  state.ClassifyFiles(false);

  const ProjectState task = state.CopyForTask(true);
  EXPECT_TRUE(state.WorkingFiles.Shared());
  EXPECT_TRUE(state.BaselineFiles.Shared());
  const std::vector<const FileClass*> rows = state.ClassifyFiles(false);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_TRUE(state.WorkingFiles.Shared());
  EXPECT_EQ(state.getStatString(), "2|0|0|0|0");

  // A file gone: its status changes, so the state gets a list of its own; the task's stays.
  state.WorkingFiles.Edit().Item("/w/b")->DoExist = false;
  state.ClassifyFiles(false);
  EXPECT_FALSE(state.WorkingFiles.Shared());
  EXPECT_EQ(state.WorkingFiles.Item("/w/b")->Tag, FileStatus::Deleted);
  EXPECT_EQ(task.WorkingFiles.Item("/w/b")->Tag, FileStatus::Unchanged);
  EXPECT_TRUE(task.WorkingFiles.Item("/w/b")->DoExist);
}

}  // namespace
}  // namespace bw
