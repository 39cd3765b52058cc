// Project files: the tag-block text a project is stored in, reading it back, and writing a project
// with its file list (which also decides which files are accepted into the baseline).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/prompter.h"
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
// (nothing is kept by the caller). An empty text is a valid, empty project.
bool ParseProject(std::string text, FileCollection& files, ProjectDefinition& record);

// True when the file can be opened for reading.
bool CanOpenFile(const std::string& path, FileSystem& fs = RealFileSystem());

// What a save decided for each listed file.
struct AcceptedFile {
  std::string name;
  bool exists = false;
  FileStatus status = FileStatus::None;
};

// The parts of saving and opening that belong to the program around the engine: choosing a file,
// telling the user, remembering recent files.
class ProjectFileHost {
 public:
  virtual ~ProjectFileHost() = default;
  // The chosen project file, or "" when the user cancelled.
  virtual std::string ChooseProjectFile(bool save) = 0;
  virtual Prompter& prompter() = 0;
  // After a successful write: the recent-files list takes the path and the settings are saved.
  virtual void ProjectSaved(const std::string& /*path*/) {}
};

struct SaveOptions {
  bool save_as = false;
  FileSystem* fs = nullptr;  // RealFileSystem() when null
};

// Writes the project file from `record` and the working list. Records the last check did not
// examine are looked at again on disk; missing ones leave the list. Fills `accepted` with one
// entry per listed file. False (with "Eroor" shown) when the write failed: the old file is then
// untouched; false without a message when no file was chosen.
bool SaveFileList(ProjectDefinition& record, FileCollection& working, ProjectFileHost& host,
                  std::vector<AcceptedFile>& accepted, const SaveOptions& options = {});

// The result of reading a project file for opening.
struct LoadedProject {
  std::string path;
  ProjectDefinition record;
  FileCollection files;
};

// The engine half of opening: asks for a file when `path` is empty, checks it can be read, parses
// it. Shows "TXT_FILE_NOT_EXIST" or "TXT_NOT_VALID_FILE" (critical, default title) on failure.
// ProjectFile of the record is the path actually opened.
bool ReadProjectFile(std::string path, ProjectFileHost& host, LoadedProject& out,
                     FileSystem& fs = RealFileSystem());

}  // namespace bw
