#include "project/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"

namespace bw {
namespace {

// Answers the file dialog from a fixed path and remembers saved projects.
class FakeHost : public ProjectFileHost {
 public:
  std::string choice;
  std::vector<std::string> saved;
  int asked = 0;
  std::string ChooseProjectFile(bool) override {
    ++asked;
    return choice;
  }
  void ProjectSaved(const std::string& path) override { saved.push_back(path); }
};

const std::string kHeader =
    "<PROJECT>\r\n"
    "<EXPATH>/mirror</EXPATH>\r\n"
    "<FILETYPE>GIF;jpg</FILETYPE>\r\n"
    "<INCSUB>1</INCSUB>\r\n"
    "<LREFRESH>10:00:00-2026/12/5</LREFRESH>\r\n"
    "<PATH>/Data/Photos</PATH>\r\n"
    "<PRONAME>/p/x.wfp</PRONAME>\r\n"
    "<ABSOLUTEPATH>0</ABSOLUTEPATH>\r\n"
    "<ALLFILES>0</ALLFILES>\r\n"
    "<RUNNOW>1</RUNNOW>\r\n"
    "</PROJECT>\r\n"
    "\r\n"
    "<SYNC>\r\n"
    "<C_DELETE>1</C_DELETE>\r\n"
    "<C_MOD>0</C_MOD>\r\n"
    "<C_NEW>1</C_NEW>\r\n"
    "<C_ALLNEW>0</C_ALLNEW>\r\n"
    "<C_ONLYNEWER>1</C_ONLYNEWER>\r\n"
    "<C_WARNING>0</C_WARNING>\r\n"
    "<C_DELETION>versions</C_DELETION>\r\n"
    "</SYNC>\r\n";

ProjectDefinition SampleRecord() {
  ProjectDefinition r;
  r.TargetPath = "/mirror";
  r.FileTypes = "GIF;jpg";
  r.IncludeSubfolders = true;
  r.LastRefresh = "10:00:00-2026/12/5";
  r.Path = "/Data/Photos";
  r.ProjectFile = "/p/x.wfp";
  r.RunNow = true;
  r.Rules.SyncDelete = true;
  r.Rules.SyncNew = true;
  r.Rules.SyncOnlyNewer = true;
  r.Rules.Deletion = DeletionMode::Versions;
  return r;
}

std::string WithFiles(const std::string& lines) {
  return kHeader + "\r\n<FILES>\r\n" + lines + "</FILES>";
}

TEST(ProjectFile, ProjectToTextHasTheExactLayout) {
  EXPECT_EQ(ProjectToText(SampleRecord()), kHeader);
}

// WATCH is written only when on, after the keys every project holds, and read back; a project
// that does not watch keeps the exact layout above.
TEST(ProjectFile, WatchIsANewKeyWrittenOnlyWhenOn) {
  ProjectDefinition r = SampleRecord();
  r.Watch = true;
  const std::string text = ProjectToText(r);
  EXPECT_NE(text.find("<RUNNOW>1</RUNNOW>\r\n<WATCH>1</WATCH>\r\n</PROJECT>"), std::string::npos);
  std::string with_files = text + "\r\n<FILES>\r\n</FILES>";
  FileCollection files;
  ProjectDefinition back;
  ASSERT_TRUE(ParseProject(with_files, files, back));
  EXPECT_TRUE(back.Watch);
  ASSERT_TRUE(ParseProject(WithFiles(""), files, back = ProjectDefinition{}));
  EXPECT_FALSE(back.Watch);
  std::string bad = with_files;
  bad.replace(bad.find("<WATCH>1"), 8, "<WATCH>x");
  std::string why;
  EXPECT_FALSE(ParseProject(bad, files, back, &why));
  EXPECT_EQ(why, "WATCH is not 1 or 0");
}

TEST(ProjectFile, ParseReadsEveryFieldKeepingCase) {
  FileCollection files;
  ProjectDefinition r;
  ASSERT_TRUE(
      ParseProject(WithFiles("/Data/Photos/A.gif|12|2026-12-05 10:00:00|1A2B\r\n"), files, r));
  EXPECT_EQ(r.Path, "/Data/Photos");
  EXPECT_EQ(r.TargetPath, "/mirror");
  EXPECT_EQ(r.FileTypes, "GIF;jpg");
  EXPECT_EQ(r.LastRefresh, "10:00:00-2026/12/5");
  EXPECT_EQ(r.ProjectFile, "/p/x.wfp");
  EXPECT_TRUE(r.IncludeSubfolders && r.RunNow && r.Rules.SyncDelete && r.Rules.SyncNew &&
              r.Rules.SyncOnlyNewer);
  EXPECT_FALSE(r.AllFiles || r.AbsolutePath || r.Rules.SyncModified || r.Rules.SyncAllNew ||
               r.Rules.SyncWarning);
  EXPECT_FALSE(r.Modified || r.Checked);
  ASSERT_EQ(files.Count(), 1u);
  const FileClass* f = files.Item("/Data/Photos/A.gif");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FileSize, 12);
  EXPECT_EQ(f->CRC, "1A2B");
  EXPECT_EQ(f->FileModified, "2026-12-05 10:00:00");
  EXPECT_TRUE(f->DoExist);
}

// Tags are found in any letter case, and values are no longer upper-cased on the way in: an
// upper-cased folder would not exist on a case-sensitive file system.
TEST(ProjectFile, TagsInAnyCaseValuesKeepTheirCase) {
  std::string text = kHeader;
  for (std::string tag : {"PROJECT>", "PATH>", "SYNC>", "C_NEW>"}) {
    std::string lower = tag;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
      text.replace(at, tag.size(), lower);
    }
  }
  FileCollection files;
  ProjectDefinition r;
  ASSERT_TRUE(ParseProject(text + "\r\n<FILES>\r\n</FILES>", files, r));
  EXPECT_EQ(r.Path, "/Data/Photos");
  EXPECT_TRUE(r.Rules.SyncNew);
}

TEST(ProjectFile, EntryCounterDecidesValidity) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"all", WithFiles(""), true},
      {"unknown PROJECT tag not counted (4 + 3)",
       "<PROJECT>\r\n<EXTRA>x</EXTRA>\r\n<PATH>/d</PATH>\r\n<INCSUB>1</INCSUB>\r\n"
       "<ALLFILES>1</ALLFILES>\r\n<FILETYPE>A</FILETYPE>\r\n</PROJECT>\r\n<SYNC>\r\n"
       "<C_DELETE>1</C_DELETE>\r\n<C_MOD>0</C_MOD>\r\n<C_NEW>1</C_NEW>\r\n</SYNC>\r\n",
       false},
      {"seven PROJECT and six SYNC (13)",
       "<PROJECT>\r\n<PATH>/d</PATH>\r\n<INCSUB>1</INCSUB>\r\n<ALLFILES>1</ALLFILES>\r\n"
       "<FILETYPE>A</FILETYPE>\r\n<EXPATH></EXPATH>\r\n<LREFRESH></LREFRESH>\r\n"
       "<RUNNOW>0</RUNNOW>\r\n</PROJECT>\r\n<SYNC>\r\n<C_DELETE>1</C_DELETE>\r\n<C_MOD>0</"
       "C_MOD>\r\n"
       "<C_NEW>1</C_NEW>\r\n<C_ALLNEW>0</C_ALLNEW>\r\n<C_ONLYNEWER>0</C_ONLYNEWER>\r\n"
       "<C_WARNING>0</C_WARNING>\r\n</SYNC>\r\n",
       true},
      {"three PROJECT and six SYNC (9)",
       "<PROJECT>\r\n<PATH>/d</PATH>\r\n<INCSUB>1</INCSUB>\r\n<ALLFILES>1</ALLFILES>\r\n"
       "</PROJECT>\r\n<SYNC>\r\n<C_DELETE>1</C_DELETE>\r\n<C_MOD>0</C_MOD>\r\n<C_NEW>1</C_NEW>\r\n"
       "<C_ALLNEW>0</C_ALLNEW>\r\n<C_ONLYNEWER>0</C_ONLYNEWER>\r\n<C_WARNING>0</C_WARNING>\r\n"
       "</SYNC>\r\n",
       false},
      {"unknown SYNC tags count (3 + 7)",
       "<PROJECT>\r\n<PATH>/d</PATH>\r\n<INCSUB>1</INCSUB>\r\n<ALLFILES>1</ALLFILES>\r\n"
       "</PROJECT>\r\n<SYNC>\r\n<C_DELETE>1</C_DELETE>\r\n<C_MOD>0</C_MOD>\r\n<C_NEW>1</C_NEW>\r\n"
       "<C_ALLNEW>0</C_ALLNEW>\r\n<C_ONLYNEWER>0</C_ONLYNEWER>\r\n<C_WARNING>0</C_WARNING>\r\n"
       "<OTHER>z</OTHER>\r\n</SYNC>\r\n",
       true},
      {"garbage", "hello, world", false},
  };
  for (const auto& c : cases) {
    FileCollection files;
    ProjectDefinition r;
    // Each text gets an empty file list, so only the counter decides.
    const std::string text =
        c.text.find("<FILES>") == std::string::npos ? c.text + "\r\n<FILES>\r\n</FILES>" : c.text;
    EXPECT_EQ(ParseProject(text, files, r), c.ok) << c.name;
  }
}

TEST(ProjectFile, BooleansAcceptOnlyDigitsAndWords) {
  for (auto [value, ok, expected] :
       std::vector<std::tuple<std::string, bool, bool>>{{"1", true, true},
                                                        {"0", true, false},
                                                        {"true", true, true},
                                                        {"False", true, false},
                                                        {"TRUE", true, true},
                                                        {"2", false, false},
                                                        {"yes", false, false},
                                                        {"", false, false}}) {
    std::string text = WithFiles("");
    text.replace(text.find("<INCSUB>1"), 9, "<INCSUB>" + value);
    FileCollection files;
    ProjectDefinition r;
    EXPECT_EQ(ParseProject(text, files, r), ok) << value;
    if (ok) {
      EXPECT_EQ(r.IncludeSubfolders, expected) << value;
    }
  }
}

TEST(ProjectFile, DeletionModeIsOneOfThreeWordsAndTrashWhenAbsent) {
  const std::string element = "<C_DELETION>versions</C_DELETION>\r\n";
  struct Case {
    std::string element;  // in place of the sample's
    bool ok;
    DeletionMode expected;
  };
  const std::vector<Case> cases = {
      {"<C_DELETION>trash</C_DELETION>\r\n", true, DeletionMode::Trash},
      {"<C_DELETION>versions</C_DELETION>\r\n", true, DeletionMode::Versions},
      {"<C_DELETION>permanent</C_DELETION>\r\n", true, DeletionMode::Permanent},
      {"<c_deletion>permanent</c_deletion>\r\n", true, DeletionMode::Permanent},
      {"", true, DeletionMode::Trash},  // written before the choice existed
      {"<C_DELETION>Permanent</C_DELETION>\r\n", false, DeletionMode::Trash},
      {"<C_DELETION>recycle</C_DELETION>\r\n", false, DeletionMode::Trash},
      {"<C_DELETION></C_DELETION>\r\n", false, DeletionMode::Trash},
      {"<C_DELETION>1</C_DELETION>\r\n", false, DeletionMode::Trash},
  };
  for (const auto& c : cases) {
    std::string text = WithFiles("");
    text.replace(text.find(element), element.size(), c.element);
    FileCollection files;
    ProjectDefinition r;
    r.Rules.Deletion = DeletionMode::Versions;  // what a record held before is not kept
    std::string why;
    ASSERT_EQ(ParseProject(text, files, r, &why), c.ok) << c.element;
    if (c.ok) {
      EXPECT_EQ(r.Rules.Deletion, c.expected) << c.element;
    } else {
      EXPECT_EQ(why, "C_DELETION is not trash, versions or permanent") << c.element;
    }
  }
  for (DeletionMode mode : {DeletionMode::Trash, DeletionMode::Versions, DeletionMode::Permanent}) {
    ProjectDefinition written = SampleRecord();
    written.Rules.Deletion = mode;
    FileCollection files;
    ProjectDefinition read;
    ASSERT_TRUE(ParseProject(ProjectToText(written) + "\r\n<FILES>\r\n</FILES>", files, read));
    EXPECT_EQ(read.Rules, written.Rules) << DeletionModeWord(mode);
  }
}

TEST(ProjectFile, FileLines) {
  struct Case {
    const char* name;
    std::string lines;
    bool ok;
    size_t count;
  } cases[] = {
      {"empty block", "", true, 0},
      {"fifth field ignored", "/d/a|12|date|1A2B|extra\r\n", true, 1},
      {"blanks trimmed", "  /d/a|12|date|1A2B  \r\n", true, 1},
      {"three fields", "/d/a|12|date\r\n", false, 0},
      {"size not a number", "/d/a|twelve|date|1A2B\r\n", false, 0},
      {"duplicate name", "/d/a|1|d|1\r\n/d/a|2|d|2\r\n", false, 0},
      {"64-bit size", "/d/big|6000000000|d|FF\r\n", true, 1},
      {"empty line inside", "/d/a|1|d|1\r\n\r\n/d/b|1|d|1\r\n", false, 0},
  };
  for (const auto& c : cases) {
    FileCollection files;
    ProjectDefinition r;
    EXPECT_EQ(ParseProject(WithFiles(c.lines), files, r), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(files.Count(), c.count) << c.name;
    }
  }
  FileCollection files;
  ProjectDefinition r;
  ASSERT_TRUE(ParseProject(WithFiles("/d/big|6000000000|d|FF\r\n"), files, r));
  EXPECT_EQ(files.Item("/d/big")->FileSize, 6000000000);
}

// The quick re-check's data rides in a fifth field, which the four-field reading ignores: the line
// keeps its name, size, time and CRC whatever follows them, and data that cannot be read only
// leaves the record without it.
TEST(ProjectFile, QuickFieldRoundTripsAndLeavesTheFourFieldsAlone) {
  FileClass written;
  written.FileName = "/d/a|b.txt";
  written.FileSize = 12;
  written.FileModified = "2026-12-05 10:00:00";
  written.CRC = "1A2B";
  written.HasQuick = true;
  written.SetQuick({1796465000123456789, 2049, 18446744073709551615u});
  const std::string line = FileLineText(written);
  EXPECT_EQ(line.substr(line.find("|12|")),
            "|12|2026-12-05 10:00:00|1A2B|q=1796465000123456789:2049:18446744073709551615");

  const std::string four = line.substr(0, line.find("|q="));
  struct Case {
    const char* name;
    std::string line;
    bool has_quick;
    QuickStamp quick;
  } cases[] = {
      {"written by this version", line, true, written.Quick()},
      {"four fields", four, false, {}},
      {"after another extra field", four + "|x|q=5:6:7", true, {5, 6, 7}},
      {"negative time (before 1970)", four + "|q=-5:6:7", true, {-5, 6, 7}},
      {"missing inode", four + "|q=5:6", false, {}},
      {"not numbers", four + "|q=a:b:c", false, {}},
      {"trailing text", four + "|q=5:6:7z", false, {}},
      {"empty", four + "|q=", false, {}},
  };
  for (const Case& c : cases) {
    FileCollection files;
    ProjectDefinition r;
    ASSERT_TRUE(ParseProject(WithFiles(c.line + "\r\n"), files, r)) << c.name;
    const FileClass* f = files.Item("/d/a|b.txt");
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->FileSize, 12) << c.name;
    EXPECT_EQ(f->FileModified, "2026-12-05 10:00:00") << c.name;
    EXPECT_EQ(f->CRC, "1A2B") << c.name;
    EXPECT_EQ(f->HasQuick, c.has_quick) << c.name;
    if (c.has_quick) {
      EXPECT_EQ(f->Quick(), c.quick) << c.name;
    }
  }
}

// QUICK is written only when set, so every other project keeps the exact layout it had.
TEST(ProjectFile, QuickKeyIsWrittenOnlyWhenSetAndReadBack) {
  ProjectDefinition quick = SampleRecord();
  quick.QuickCheck = true;
  const std::string text = ProjectToText(quick);
  EXPECT_NE(text.find("<RUNNOW>1</RUNNOW>\r\n<QUICK>1</QUICK>\r\n</PROJECT>"), std::string::npos);
  EXPECT_EQ(ProjectToText(SampleRecord()).find("QUICK"), std::string::npos);
  FileCollection files;
  ProjectDefinition r;
  ASSERT_TRUE(ParseProject(text + "\r\n<FILES>\r\n</FILES>", files, r));
  EXPECT_TRUE(r.QuickCheck);
  ProjectDefinition plain;
  ASSERT_TRUE(ParseProject(WithFiles(""), files = FileCollection(), plain));
  EXPECT_FALSE(plain.QuickCheck);
  std::string bad = text;
  bad.replace(bad.find("<QUICK>1"), 8, "<QUICK>x");
  EXPECT_FALSE(ParseProject(bad + "\r\n<FILES>\r\n</FILES>", files = FileCollection(), r));
}

// Sizes as each version wrote them: digits, "+" and digits, and the negative numbers of the
// versions that kept sizes in 32 bits (a file over 2 GB). Every other form is refused, so that a
// damaged line can never be read as some other size.
TEST(ProjectFile, SizeFieldForms) {
  struct Case {
    const char* size;
    bool ok;
    int64_t value;
  } cases[] = {
      {"12", true, 12},
      {"0", true, 0},
      {"007", true, 7},
      {"+12", true, 12},
      {"6000000000", true, 6000000000},
      {"-1294967296", true, -1294967296},  // 3,000,000,000 bytes in 32 bits
      {"-2147483648", true, INT32_MIN},
      {"-0", true, 0},
      {"-2147483649", false, 0},  // below any 32-bit size
      {"+-4", false, 0},
      {"-+4", false, 0},
      {"--4", false, 0},
      {"++4", false, 0},
      {"4x", false, 0},
      {"0x10", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {" ", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"1 2", false, 0},
      {"\t12", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("size \"") + c.size + "\"");
    FileCollection files;
    ProjectDefinition r;
    std::string why;
    const bool ok =
        ParseProject(WithFiles(std::string("/d/a|") + c.size + "|d|1A\r\n"), files, r, &why);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      ASSERT_NE(files.Item("/d/a"), nullptr);
      EXPECT_EQ(files.Item("/d/a")->FileSize, c.value);
    } else {
      EXPECT_EQ(why, "line 1 of its file list cannot be read");
    }
  }
}

// Files every version of the program could have written, and hand edits that change nothing read
// from them: each opens with exactly its files.
TEST(ProjectFile, IntactFilesOfEveryVersionOpen) {
  struct Case {
    const char* name;
    std::string text;
    size_t files;
  } cases[] = {
      {"empty file list, as written before the first check", WithFiles(""), 0},
      {"two files", WithFiles("/d/a|1|d|1\r\n/d/b|2|d|2\r\n"), 2},
      {"PROJECT and SYNC groups with line feeds only (read element by element)",
       [] {
         std::string lf;
         for (char c : kHeader) {
           if (c != '\r') lf += c;
         }
         return lf + "\r\n<FILES>\r\n/d/a|1|d|1\r\n</FILES>";
       }(),
       1},
      {"a folder name holding a line break",
       [] {
         std::string text = WithFiles("%/d/a%0Ab/x|1|d|1\r\n");  // the name as written
         text.replace(text.find("/Data/Photos"), 12, "/d/a\nb");
         return text;
       }(),
       1},
      {"a line end after the closing tag", WithFiles("/d/a|1|d|1\r\n") + "\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileCollection files;
    ProjectDefinition r;
    std::string why;
    EXPECT_TRUE(ParseProject(c.text, files, r, &why)) << why;
    EXPECT_EQ(files.Count(), c.files);
  }
}

// A project file is read from disk piece by piece. However its text is cut into pieces, the
// result is the one of reading it whole: the same settings and files when it opens, the same
// reason when it does not (a list cut short is told as such even after a bad line; settings that
// are not all ahead of the file list are read from the whole text).
TEST(ProjectTextReader, AnyCutIntoPiecesReadsAsTheWholeText) {
  const std::string lines =
      "/d/a|1|2026-12-05 10:00:00|1A\r\n%/d/b%7Cc|22|d|FF|q=5:6:7\r\n  /d/c  |3|d|0\r\n";
  std::string project_last = WithFiles(lines);
  project_last.erase(0, kHeader.size());
  project_last += "\r\n" + kHeader;
  std::string files_in_value = WithFiles(lines);
  files_in_value.replace(files_in_value.find("/Data/Photos"), 12, "/d/<FILES>");
  const std::string cases[] = {
      WithFiles(lines),
      WithFiles(""),
      WithFiles(lines) + "\r\n<FILES>\r\n/d/z|1|d|1\r\n</FILES>",
      WithFiles(lines) + "garbage </FILES> after",
      kHeader + "\r\n<FILES>\r\n" + lines,                      // not closed
      kHeader + "\r\n<FILES>\r\n/d/a|x|d|1\r\n" + lines,        // a bad line, not closed
      WithFiles("/d/a|1|d|1\r\n/d/b|x|d|1\r\n/d/c|1|d|1\r\n"),  // a bad line
      WithFiles("/d/a|1|d|1\r\n/d/b|1|d\r|1\r\n"),              // a lone CR
      WithFiles("/d/a|1|d|1\n/d/b|1|d|1\r\n"),                  // a lone LF
      WithFiles("/d/a|1|d|1\r\n/d/b|1|d|1"),                    // the last line unfinished
      kHeader + "\r\n<FILES>/d/a|1|d|1\r\n</FILES>",            // no CR LF after the tag
      kHeader + "\r\n<FILES></FILES>",
      kHeader + "\r\n<FILES>\r</FILES>",
      kHeader + "\r\n<FILES>\r\n/d/a</FILES>|1|d|1\r\n</FILES>",
      kHeader + "\r\n<files>\r\n/d/a|1|d|1\r\n</files>",
      kHeader,
      project_last,
      files_in_value,
      "<PROJECT>\r\n<PATH>x</PATH>\r\n</PROJECT>\r\n<FILES>\r\n</FILES>",
      [&lines] {
        std::string bad = WithFiles(lines);
        bad.replace(bad.find("<RUNNOW>1"), 9, "<RUNNOW>7");
        return bad;
      }(),
      "",
      "<FILES>",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    FileCollection whole_files;
    ProjectDefinition whole_record;
    std::string whole_why;
    const bool whole_ok = ParseProject(text, whole_files, whole_record, &whole_why);
    for (size_t piece : {1, 2, 3, 5, 7, 8, 9, 64}) {
      SCOPED_TRACE(piece);
      FileCollection files;
      ProjectDefinition record;
      ProjectTextReader reader(files, record);
      for (size_t at = 0; at < text.size(); at += piece) {
        if (!reader.Feed(std::string_view(text).substr(at, piece))) break;
      }
      std::string why;
      ASSERT_EQ(reader.Finish(&why), whole_ok);
      EXPECT_EQ(why, whole_why);
      if (!whole_ok) continue;
      EXPECT_EQ(ProjectToText(record), ProjectToText(whole_record));
      ASSERT_EQ(files.Count(), whole_files.Count());
      auto it = whole_files.begin();
      for (const FileClass& f : files) EXPECT_EQ(FileLineText(f), FileLineText(*it++));
    }
  }

  // Where the settings are not all ahead of the list, the groups a whole text finds first count:
  // settings after the list are read, and a list tag inside a setting is the list.
  FileCollection files;
  ProjectDefinition record;
  std::string why;
  EXPECT_TRUE(ParseProject(project_last, files, record, &why)) << why;
  EXPECT_EQ(record.Path, "/Data/Photos");
  EXPECT_EQ(files.Count(), 3u);
  EXPECT_FALSE(ParseProject(files_in_value, files = FileCollection(), record, &why));
  EXPECT_EQ(why, "the lines of its file list do not end in CR LF");
  EXPECT_FALSE(ParseProject(kHeader + "\r\n<FILES>\r\n/d/a|x|d|1\r\n" + lines,
                            files = FileCollection(), record, &why));
  EXPECT_EQ(why, "its file list is not closed; the file may have been cut short");
}

// A project larger than one piece of reading opens whole.
TEST(ReadProjectFile, OpensAListLongerThanOneRead) {
  std::string lines;
  for (int i = 0; i < 30000; ++i) lines += "/d/folder/file" + std::to_string(i) + "|1|d|1\r\n";
  test::TempTree t({{"big.wfp", WithFiles(lines)}});
  FakeHost host;
  LoadedProject loaded;
  ASSERT_TRUE(ReadProjectFile(t.Path("big.wfp"), host, RealFileSystem(), loaded).done());
  EXPECT_EQ(loaded.files.Count(), 30000u);
  EXPECT_NE(loaded.files.Item("/d/folder/file29999"), nullptr);
}

// Names the plain line format cannot carry ("|", line breaks, "<") go into a marked,
// percent-encoded form; every other name is written as it is.
TEST(ProjectFile, AwkwardNamesRoundTrip) {
  const std::vector<std::string> names = {"/d/a|b.txt",           "/d/line\nbreak", "/d/cr\rname",
                                          "/d/</FILES>",          "%start",         "/d/100%.txt",
                                          "/d/plain name & #.txt"};
  FileCollection working;
  for (const auto& n : names) working.Add(n, 5, "ABC", "2026-12-05 10:00:00", true);
  std::string lines;
  for (const FileClass& f : working) lines += FileLineText(f) + "\r\n";
  EXPECT_NE(lines.find("/d/100%.txt|5|"), std::string::npos);
  EXPECT_NE(lines.find("/d/plain name & #.txt|5|"), std::string::npos);
  FileCollection files;
  ProjectDefinition r;
  ASSERT_TRUE(ParseProject(WithFiles(lines), files, r));
  ASSERT_EQ(files.Count(), names.size());
  for (const auto& n : names) {
    ASSERT_NE(files.Item(n), nullptr) << n;
    EXPECT_EQ(files.Item(n)->CRC, "ABC");
  }
  FileCollection bad;
  EXPECT_FALSE(ParseProject(WithFiles("%/d/broken%7|1|d|1\r\n"), bad, r));
}

// The synchronisation actions to retry are written only while some wait, survive any name, and a
// damaged list refuses the file like any other damaged value.
TEST(ProjectFile, PendingSyncActionsRoundTrip) {
  ProjectDefinition record = SampleRecord();
  EXPECT_EQ(ProjectToText(record).find("C_RETRY"), std::string::npos);
  record.PendingSync = {{false, "/d/a;b|c%d<e>.txt", 12, "ABCD"},
                        {true, "/d/line\nbreak", 0, "0"},
                        {false, "/d/plain", 3000000000, "1234"}};
  const std::string text = ProjectToText(record) + "\r\n<FILES>\r\n</FILES>";
  FileCollection files;
  ProjectDefinition read;
  std::string why;
  ASSERT_TRUE(ParseProject(text, files, read, &why)) << why;
  EXPECT_EQ(read.PendingSync, record.PendingSync);

  for (const char* bad :
       {"X|%/d/a|1|C", "C|/d/unencoded|1|C", "C|%/d/a|size|C", "C|%/d/a|1", "C|%|1|C"}) {
    std::string damaged = text;
    const size_t at = damaged.find("<C_RETRY>") + 9;
    damaged.replace(at, damaged.find("</C_RETRY>") - at, bad);
    EXPECT_FALSE(ParseProject(damaged, files, read, &why)) << bad;
  }
}

// The exclude patterns come back exactly, whatever they hold; a project without them keeps the
// layout it always had, and a value only a hand edit can write is refused with the pattern named.
TEST(ProjectFile, ExcludePatternsRoundTrip) {
  ProjectDefinition record = SampleRecord();
  EXPECT_EQ(ProjectToText(record).find("EXCLUDE"), std::string::npos);
  record.Exclude = {"*.tmp", "/build/", "**/.cache/", "a;b", "100%", "<x>", " lead", "é?"};
  const std::string text = ProjectToText(record) + "\r\n<FILES>\r\n</FILES>";
  FileCollection files;
  ProjectDefinition read;
  std::string why;
  ASSERT_TRUE(ParseProject(text, files, read, &why)) << why;
  EXPECT_EQ(read.Exclude, record.Exclude);

  const struct {
    const char* value;
    const char* named;
  } bad[] = {{"*.tmp;", "\"\""}, {"[ab]", "\"[ab]\""}, {"a%4", "EXCLUDE"}, {"***", "\"***\""}};
  for (const auto& b : bad) {
    std::string damaged = text;
    const size_t at = damaged.find("<EXCLUDE>") + 9;
    damaged.replace(at, damaged.find("</EXCLUDE>") - at, b.value);
    EXPECT_FALSE(ParseProject(damaged, files, read, &why)) << b.value;
    EXPECT_NE(why.find(b.named), std::string::npos) << why;
  }
}

// The command line keeps the actions to retry without saving the project: only that value of the
// file changes.
TEST(StorePendingSync, ChangesOnlyTheRetryList) {
  test::TempTree t;
  ProjectDefinition record = SampleRecord();
  const std::string original =
      ProjectToText(record) + "\r\n<FILES>\r\n/d/x|1|2026-01-01 00:00:00|A\r\n</FILES>";
  t.Write("p.wfp", original);
  const std::vector<PendingSyncAction> pending = {{false, "/d/x", 1, "A"}};
  ASSERT_TRUE(StorePendingSync(t.Path("p.wfp"), pending, RealFileSystem()));
  const std::string stored = t.Read("p.wfp");
  FileCollection files;
  ProjectDefinition read;
  ASSERT_TRUE(ParseProject(stored, files, read));
  EXPECT_EQ(read.PendingSync, pending);
  EXPECT_EQ(files.Count(), 1u);
  // Replaced, not added twice; and gone again once nothing waits.
  ASSERT_TRUE(StorePendingSync(t.Path("p.wfp"), {{true, "/d/y", 2, "B"}}, RealFileSystem()));
  FileCollection again;
  ASSERT_TRUE(ParseProject(t.Read("p.wfp"), again, read));
  ASSERT_EQ(read.PendingSync.size(), 1u);
  EXPECT_EQ(read.PendingSync[0].file, "/d/y");
  ASSERT_TRUE(StorePendingSync(t.Path("p.wfp"), {}, RealFileSystem()));
  EXPECT_EQ(t.Read("p.wfp"), original);

  std::string why;
  t.Write("broken.wfp", "<PROJECT>\r\n</PROJECT>\r\n");
  EXPECT_FALSE(StorePendingSync(t.Path("broken.wfp"), pending, RealFileSystem(), &why));
  EXPECT_NE(why.find("SYNC"), std::string::npos);
}

// A working list as a check leaves it: an examined new file with a previous fingerprint, an
// unexamined file still on disk and an unexamined one that is gone.
FileCollection WorkingList(const test::TempTree& t) {
  FileCollection working;
  FileClass* a = working.Add(t.Path("data/a.gif"), 3, "A1", "old", false);
  a->IsDirty = true;
  a->DoExist = true;
  a->Tag = FileStatus::New;
  a->OldFile().FileSize = 7;
  a->OldFile().FileModified = "2020-01-01 00:00:00";
  working.Add(t.Path("data/b.gif"), 2, "B2", "old", false);     // not examined, still there
  working.Add(t.Path("data/gone.gif"), 9, "C3", "old", false);  // not examined, gone
  return working;
}

// Everything a save may change in memory, as one text to compare.
std::string Memory(const ProjectDefinition& record, const FileCollection& working) {
  std::string out = record.ProjectFile + (record.Modified ? " modified\n" : " saved\n");
  for (const FileClass& f : working) {
    out += FileLineText(f) + (f.DoExist ? " exists" : " missing") +
           (f.IsDirty ? " examined " : " unexamined ") + std::string(StatusCode(f.Tag));
    if (const FileClass* old = f.OldFileIfAny()) {
      out += " was " + std::to_string(old->FileSize) + "|" + old->FileModified.str();
    }
    out += '\n';
  }
  return out;
}

TEST(SaveFileList, WritesTheLayoutAndDropsFilesThatAreGone) {
  test::TempTree t({{"data/a.gif", "aaa"}, {"data/b.gif", "bb"}});
  FakeHost host;
  ProjectDefinition record = SampleRecord();
  record.ProjectFile = t.Path("p.wfp");
  record.Modified = true;
  FileCollection working = WorkingList(t);
  std::vector<AcceptedFile> accepted;
  ASSERT_TRUE(SaveFileList(record, working, host, accepted, {.fs = RealFileSystem()}).done());
  EXPECT_FALSE(record.Modified);
  EXPECT_EQ(host.asked, 0);
  EXPECT_EQ(host.saved, std::vector<std::string>{t.Path("p.wfp")});
  EXPECT_EQ(working.Count(), 2u);
  EXPECT_EQ(working.Item(t.Path("data/gone.gif")), nullptr);
  ASSERT_EQ(accepted.size(), 3u);
  EXPECT_EQ(accepted[0].status, FileStatus::New);
  EXPECT_TRUE(accepted[0].exists);
  EXPECT_FALSE(accepted[2].exists);
  EXPECT_EQ(accepted[2].status, FileStatus::Deleted);

  std::string written = t.Read("p.wfp");
  std::string expected_start =
      ProjectToText(record) + "\r\n<FILES>\r\n" + t.Path("data/a.gif") + "|3|";
  EXPECT_EQ(written.substr(0, expected_start.size()), expected_start);
  EXPECT_EQ(written.substr(written.size() - 10), "\r\n</FILES>");
  EXPECT_EQ(written.find("old"), std::string::npos);  // times refreshed from the disk
  EXPECT_EQ(written.find("gone.gif"), std::string::npos);

  // Memory now matches the file: the same lines, the unexamined file found, and the previous
  // fingerprint out of the size comparison.
  FileCollection back;
  ProjectDefinition back_record;
  ASSERT_TRUE(ParseProject(written, back, back_record));
  EXPECT_EQ(back.Count(), 2u);
  for (const FileClass& f : working) {
    ASSERT_NE(back.Item(f.FileName), nullptr) << f.FileName;
    EXPECT_EQ(FileLineText(*back.Item(f.FileName)), FileLineText(f));
  }
  EXPECT_TRUE(working.Item(t.Path("data/b.gif"))->DoExist);
  const FileClass* old = working.Item(t.Path("data/a.gif"))->OldFileIfAny();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->FileSize, -1);
  EXPECT_EQ(old->FileModified, "0");
}

// A record no check examined (a list as loaded) leaves the file only when the system says it does
// not exist, or it is no longer a regular file; one that cannot be looked at for another reason is
// written as it was. A record the check found deleted is not written, even when the file is back.
TEST(SaveFileList, LooksAtUnexaminedRecordsAndKeepsWhatItCannotSee) {
  test::TempTree t({{"data/there", "t"},
                    {"data/unreachable", "u"},
                    {"data/vanished", "v"},
                    {"data/back", "b"},
                    {"data/locked/inside", "i"},
                    {"data/target", "x"}});
  ASSERT_EQ(::symlink(t.Path("data/target").c_str(), t.Path("data/link").c_str()), 0);
  test::FaultyFileSystem fs;
  fs.unreachable.insert(t.Path("data/unreachable"));
  fs.vanished.insert(t.Path("data/vanished"));
  const bool permissions = test::FilePermissionsAreEnforced();
  if (permissions) {
    ASSERT_EQ(::chmod(t.Path("data/locked").c_str(), 0), 0);
  }
  struct Case {
    const char* name;
    bool written;
  } cases[] = {{"there", true}, {"unreachable", true}, {"vanished", false},    {"gone", false},
               {"link", false}, {"back", false},       {"locked/inside", true}};
  FileCollection working;
  for (const auto& c : cases) {
    FileClass* f = working.Add(t.Path(std::string("data/") + c.name), 1, "C", "old", false);
    if (std::string(c.name) == "back") f->Tag = FileStatus::Deleted;  // the check said so
  }
  FakeHost host;
  ProjectDefinition record = SampleRecord();
  record.ProjectFile = t.Path("p.wfp");
  std::vector<AcceptedFile> accepted;
  ASSERT_TRUE(SaveFileList(record, working, host, accepted, {.fs = fs}).done());
  ::chmod(t.Path("data/locked").c_str(), 0755);
  const std::string written = t.Read("p.wfp");
  for (const auto& c : cases) {
    const std::string path = t.Path(std::string("data/") + c.name);
    EXPECT_EQ(written.find(path + "|") != std::string::npos, c.written) << c.name;
    EXPECT_EQ(working.Item(path) != nullptr, c.written) << c.name;
  }
  // What could not be looked at keeps its stored time; what was seen takes the disk's.
  EXPECT_NE(written.find(t.Path("data/unreachable") + "|1|old|C"), std::string::npos);
  EXPECT_EQ(written.find(t.Path("data/there") + "|1|old|C"), std::string::npos);
  EXPECT_EQ(written.find(t.Path("data/locked/inside") + "|1|old|C") != std::string::npos,
            permissions);
}

TEST(SaveFileList, EmptyProjectWritesEmptyFilesBlock) {
  test::TempTree t;
  FakeHost host;
  ProjectDefinition record;
  record.ProjectFile = t.Path("e.wfp");
  FileCollection working;
  std::vector<AcceptedFile> accepted;
  ASSERT_TRUE(SaveFileList(record, working, host, accepted, {.fs = RealFileSystem()}).done());
  std::string written = t.Read("e.wfp");
  EXPECT_EQ(written, ProjectToText(record) + "\r\n<FILES>\r\n</FILES>");
  FileCollection back;
  ProjectDefinition r;
  EXPECT_TRUE(ParseProject(written, back, r));
  EXPECT_EQ(back.Count(), 0u);
}

TEST(SaveFileList, SaveAsWritesTheChosenFileUnderItsName) {
  test::TempTree t;
  FakeHost host;
  ProjectDefinition record;
  record.ProjectFile = t.Path("old.wfp");
  FileCollection working;
  std::vector<AcceptedFile> accepted;
  host.choice = t.Path("new.wfp");
  ASSERT_TRUE(
      SaveFileList(record, working, host, accepted, {.fs = RealFileSystem(), .save_as = true})
          .done());
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(record.ProjectFile, t.Path("new.wfp"));
  EXPECT_NE(t.Read("new.wfp").find("<PRONAME>" + t.Path("new.wfp") + "</PRONAME>"),
            std::string::npos);
}

// A save that fails, is stopped or whose file choice is cancelled leaves the record, the working
// list and every file on disk exactly as they were.
TEST(SaveFileList, SaveThatDoesNotHappenChangesNothing) {
  enum class Fault { FailedWrite, Stop, StopDuringListing, Cancel };
  struct Case {
    const char* name;
    bool save_as;
    const char* choice;  // the file chosen for Save As
    Fault fault;
    ProjectFileStatus status;
    const char* failed_file;  // the file the message names, when the write failed
  } cases[] = {
      {"failed save", false, "", Fault::FailedWrite, ProjectFileStatus::Failed, "p.wfp"},
      {"failed save as", true, "new.wfp", Fault::FailedWrite, ProjectFileStatus::Failed, "new.wfp"},
      {"cancelled save as", true, "", Fault::Cancel, ProjectFileStatus::Cancelled, ""},
      {"stopped before", false, "", Fault::Stop, ProjectFileStatus::Stopped, ""},
      {"stopped save as", true, "new.wfp", Fault::Stop, ProjectFileStatus::Stopped, ""},
      {"stopped while listing", false, "", Fault::StopDuringListing, ProjectFileStatus::Stopped,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree t({{"p.wfp", "previous contents"}, {"data/a.gif", "aaa"}, {"data/b.gif", "bb"}});
    const auto disk_before = test::ListTree(t.root());
    test::FaultyFileSystem fs;
    StopToken stop;
    FakeHost host;
    if (*c.choice) host.choice = t.Path(c.choice);
    if (c.fault == Fault::FailedWrite) fs.failing_writes.insert(t.Path(c.failed_file));
    if (c.fault == Fault::Stop) stop.Request();
    // The look at the unexamined file that is gone is the moment the stop comes.
    if (c.fault == Fault::StopDuringListing) {
      fs.before_operation = [&stop](std::string_view, const std::string&) { stop.Request(); };
    }
    ProjectDefinition record = SampleRecord();
    record.ProjectFile = t.Path("p.wfp");
    record.Modified = true;
    FileCollection working = WorkingList(t);
    const std::string memory_before = Memory(record, working);
    std::vector<AcceptedFile> accepted;

    const ProjectFileOutcome outcome = SaveFileList(
        record, working, host, accepted, {.fs = fs, .save_as = c.save_as, .stop = &stop});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(Memory(record, working), memory_before);
    EXPECT_EQ(test::ListTree(t.root()), disk_before);
    EXPECT_TRUE(accepted.empty());
    EXPECT_TRUE(host.saved.empty());
    if (c.status == ProjectFileStatus::Failed) {
      EXPECT_EQ(outcome.problem.key, kSaveFailedKey);
      EXPECT_EQ(outcome.problem.path, t.Path(c.failed_file));
      EXPECT_EQ(outcome.problem.operation, "write");
      EXPECT_EQ(outcome.problem.reason, "injected write failure");
    } else {
      EXPECT_TRUE(outcome.problem.key.empty());
    }
  }
}

TEST(ReadProjectFile, FailuresNameTheFileAndTheReason) {
  test::TempTree t({{"bad.wfp", "<PROJECT>\r\n<PATH>x</PATH>\r\n</PROJECT>"},
                    {"good.wfp", WithFiles("/d/a|1|d|1\r\n")},
                    {"locked.wfp", WithFiles("")},
                    {"torn.wfp", WithFiles("/d/a|1|d|1\r\n")},
                    {"empty.wfp", ""}});
  t.MakeFolder("folder.wfp");
  test::FaultyFileSystem fs;
  fs.unreadable.insert(t.Path("locked.wfp"));
  fs.failing_reads.insert(t.Path("torn.wfp"));
  struct Case {
    const char* file;
    const char* key;
    const char* reason;
  } cases[] = {
      {"missing.wfp", "TXT_FILE_NOT_EXIST", "No such file or directory"},
      {"locked.wfp", "TXT_FILE_NOT_EXIST", "Permission denied"},
      {"folder.wfp", "TXT_FILE_NOT_EXIST", "not a regular file"},
      {"torn.wfp", "TXT_NOT_VALID_FILE", "read failed"},
      {"bad.wfp", "TXT_NOT_VALID_FILE", "its PROJECT and SYNC groups hold too few settings"},
      {"empty.wfp", "TXT_NOT_VALID_FILE", "the file is empty"},
  };
  FakeHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LoadedProject loaded;
    loaded.path = "untouched";
    const ProjectFileOutcome outcome = ReadProjectFile(t.Path(c.file), host, fs, loaded);
    EXPECT_EQ(outcome.status, ProjectFileStatus::Failed);
    EXPECT_EQ(outcome.problem.key, c.key);
    EXPECT_EQ(outcome.problem.path, t.Path(c.file));
    EXPECT_EQ(outcome.problem.reason, c.reason);
    EXPECT_EQ(loaded.path, "untouched");
  }
  EXPECT_EQ(host.asked, 0);
}

TEST(ReadProjectFile, OpensTheChosenOrNamedFile) {
  test::TempTree t({{"good.wfp", WithFiles("/d/a|1|d|1\r\n")}, {"empty.wfp", WithFiles("")}});
  FakeHost host;
  LoadedProject loaded;
  ASSERT_TRUE(ReadProjectFile(t.Path("good.wfp"), host, RealFileSystem(), loaded).done());
  EXPECT_EQ(loaded.record.ProjectFile, t.Path("good.wfp"));  // not the stored PRONAME
  EXPECT_EQ(loaded.files.Count(), 1u);

  ASSERT_TRUE(ReadProjectFile(t.Path("empty.wfp"), host, RealFileSystem(), loaded).done());
  EXPECT_EQ(loaded.files.Count(), 0u);
  EXPECT_EQ(host.asked, 0);

  const ProjectFileOutcome cancelled = ReadProjectFile("", host, RealFileSystem(), loaded);
  EXPECT_EQ(cancelled.status, ProjectFileStatus::Cancelled);
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(loaded.path, t.Path("empty.wfp"));

  host.choice = t.Path("good.wfp");
  ASSERT_TRUE(ReadProjectFile("", host, RealFileSystem(), loaded).done());
  EXPECT_EQ(loaded.path, t.Path("good.wfp"));
}

// The check matches extensions exactly, so an entry with a dot, a wildcard or a blank would match
// nothing: it is refused, as the refusal's message says.
TEST(ValidFileTypes, EntriesAreBareExtensions) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"GIF", true},    {"GIF;JPG", true}, {"tar;Gz;é", true}, {"", false},
               {";", false},     {"GIF;", false},   {";GIF", false},    {"A;;B", false},
               {"*.gif", false}, {".x", false},     {"GIF;*", false},   {"GIF; JPG", false},
               {"GIF ", false},  {"G\tIF", false},  {"tar.gz", false}};
  for (const auto& c : cases) EXPECT_EQ(ValidFileTypes(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace bw
