// Project files: the tag-block text a project is stored in, reading it back, and writing a project
// with its file list (which also decides which files are accepted into the baseline).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/problem.h"
#include "platform/stop_token.h"
#include "project/file_collection.h"
#include "project/project_definition.h"

namespace bw {

// Lines PROJECT ... "</PROJECT>", an empty line, SYNC ... "</SYNC>", each ending in CR LF.
std::string ProjectToText(const ProjectDefinition& record);

// One FILES line: name "|" size "|" modified "|" CRC. A name holding "|", CR, LF, "<" or starting
// with "%" could not be read back, so it is written as "%" and the name with those characters
// (and "%") percent-encoded; every other name is written as it is.
std::string FileLineText(const FileClass& file);

// Fills `files` and `record` from a project file's text. Any fault makes the whole parse fail
// (nothing is kept by the caller), with what was wrong in `why` when given. The FILES group must
// be there and closed, its lines ending in CR LF, as every version wrote it: a file cut short,
// emptied or with converted line ends is refused rather than read as a project with fewer files.
bool ParseProject(std::string text, FileCollection& files, ProjectDefinition& record,
                  std::string* why = nullptr);

// ParseProject for a text that arrives piece by piece, as it is read from disk: the file list's
// lines go into `files` as they arrive, so the text is never held whole (for a large project it
// is bigger than its records). Any text reads exactly as ParseProject reads it whole.
class ProjectTextReader {
 public:
  ProjectTextReader(FileCollection& files, ProjectDefinition& record);
  // The next piece of the text. False once the rest cannot change the result (the file list is
  // closed, or the settings are wrong): the caller may stop reading.
  bool Feed(std::string_view piece);
  // After the last piece: what ParseProject would have returned for the text fed.
  bool Finish(std::string* why = nullptr);

 private:
  // Head: before the file list's opening tag. Whole: the settings were not all ahead of the list,
  // so the text is kept whole. Lines: inside the list. Closed: its closing tag was seen.
  enum class Stage { Head, Whole, Lines, Closed, Failed };
  // Where the reading of a file list's lines stands.
  struct ListLines {
    size_t pos = 0;           // where the next line starts
    bool lead_taken = false;  // the CR LF after the opening tag
    size_t line = 1;          // the next line's number, for the reason of a fault
    std::string why;          // the first fault among the lines
  };
  bool FeedHead(std::string_view piece);
  bool FeedLines(std::string_view piece);
  // Reads the finished lines of `text` before `limit` into `files`; `closed`: limit is the
  // list's closing tag, so an unfinished line there is a fault.
  static void TakeLines(std::string_view text, size_t limit, bool closed, FileCollection& files,
                        ListLines& list);
  // The whole text at once, as every version read it.
  static bool ParseWholeText(std::string text, FileCollection& files, ProjectDefinition& record,
                             std::string& why);

  FileCollection& files_;
  ProjectDefinition& record_;
  Stage stage_ = Stage::Head;
  std::string head_;    // the text so far in Head and Whole
  std::string lines_;   // the list's text not read yet (the unfinished line)
  ListLines list_;      // positions in lines_
  size_t scanned_ = 0;  // in lines_: where the search for the closing tag goes on
  std::string why_;     // a fault in the settings
};

// True when the file can be opened for reading; otherwise `why`, when given, holds the reason.
bool CanOpenFile(const std::string& path, FileSystem& fs, std::string* why = nullptr);

// What a save decided for each listed file.
struct AcceptedFile {
  std::string name;
  bool exists = false;
  FileStatus status = FileStatus::None;
};

// How opening or saving a project file ended. Only Failed carries a problem to show.
enum class ProjectFileStatus { Done, Cancelled, Stopped, Failed };

struct ProjectFileOutcome {
  ProjectFileStatus status = ProjectFileStatus::Done;
  Problem problem;  // when Failed: the message key, the file, the operation and the reason

  bool done() const { return status == ProjectFileStatus::Done; }
};

// The message key of a failed save. The language table has no such key, so the product's own
// letters are shown exactly as they have always been.
inline constexpr char kSaveFailedKey[] = "Eroor";

// The parts of saving and opening that belong to the program around the engine: choosing a file
// and remembering recent files.
class ProjectFileHost {
 public:
  virtual ~ProjectFileHost() = default;
  // The chosen project file, or "" when the user cancelled.
  virtual std::string ChooseProjectFile(bool save) = 0;
  // After a successful write, with the record already saved: the recent-files list takes the
  // path and the settings are saved.
  virtual void ProjectSaved(const std::string& /*path*/) {}
};

struct SaveOptions {
  FileSystem& fs;  // where the project is written and its unexamined files are looked at
  bool save_as = false;
  // The run's stop request: a save stopped before the write writes nothing and changes nothing.
  const StopToken* stop = nullptr;
};

// Writes the project file from `record` and the working list. Records the last check found
// deleted are not written. Records no check examined are looked at again on disk, and only one the
// system says does not exist (or that is no longer a regular file) is dropped: one that cannot be
// looked at for another reason is written as it is. Once the file is written, missing records
// leave the list,
// the others take the times on disk, previous fingerprints drop out of the "deleted" size
// comparison, the record is no longer Modified and names the file written, and `accepted` holds
// one entry per listed file. A save that failed (key kSaveFailedKey, the file, "write" and the
// system's reason), was stopped or whose file choice was cancelled changes none of that, and the
// old file on disk stays as it was.
ProjectFileOutcome SaveFileList(ProjectDefinition& record, FileCollection& working,
                                ProjectFileHost& host, std::vector<AcceptedFile>& accepted,
                                const SaveOptions& options);

// Replaces the list of synchronisation actions to retry in the project file at `path` and leaves
// every other byte of it as it was (the command line synchronises without saving the project).
// False, with the reason in `why`, when the file cannot be read, has no SYNC group or cannot be
// written.
bool StorePendingSync(const std::string& path, const std::vector<PendingSyncAction>& pending,
                      FileSystem& fs, std::string* why = nullptr);

// The result of reading a project file for opening.
struct LoadedProject {
  std::string path;
  ProjectDefinition record;
  FileCollection files;
};

// The engine half of opening: asks for a file when `path` is empty (Cancelled when none is
// chosen), checks it can be read, parses it. Failed with "TXT_FILE_NOT_EXIST" when the file cannot
// be opened, "TXT_NOT_VALID_FILE" when it is not a valid project (damaged ones included), with the
// path and the system's or the parser's reason; `out` is then untouched. ProjectFile of the record
// is the path actually opened.
ProjectFileOutcome ReadProjectFile(std::string path, ProjectFileHost& host, FileSystem& fs,
                                   LoadedProject& out);

}  // namespace bw
