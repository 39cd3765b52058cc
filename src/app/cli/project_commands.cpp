// `new PROJECT ...` writes a project file; `show PROJECT` prints one.
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/cli_support.h"
#include "app/cli/commands.h"
#include "app/cli/name_text.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "project/exclude_patterns.h"
#include "project/project_file.h"
#include "sync/sync_plan.h"
#include "text/lang_text.h"

namespace bw::cli {
namespace {

// Filled by the option parser that AddNewCommand sets up and read once by RunNew from the
// subcommand callback; deletion stays Trash unless --deletion gives a word ParseDeletionMode
// accepts.
struct NewOptions {
  std::string project;
  std::string folder;
  std::string types;
  bool all_files = false;
  std::vector<std::string> exclude;
  bool subfolders = false;
  std::string target;
  bool sync_new = false;
  bool sync_modified = false;
  bool sync_delete = false;
  bool sync_all = false;
  bool only_newer = false;
  bool ask = false;
  DeletionMode deletion = DeletionMode::Trash;
  bool force = false;
  bool quick = false;
};

// The project file has no escaping: a value holding a tag or a line break would end its element.
bool StorableValue(const std::string& value) {
  return value.find_first_of("<\r\n") == std::string::npos;
}

void RunNew(const NewOptions& opt, CliContext& ctx) {
  // Exactly one of the two must be given: with both set (true == true) or neither (false == false)
  // the sides are equal and the command fails.
  if (opt.all_files == !opt.types.empty()) {
    Fail(ctx, "give either --types \"GIF;JPG\" or --all-files");
    return;
  }
  if (!opt.all_files && !ValidFileTypes(opt.types)) {
    Fail(ctx, LangText("TXT_FILTER_NOT_VALID"));
    return;
  }
  // A returned message means at least one exclude pattern is refused; nothing is written then.
  if (auto problem = ExcludePatternsProblem(opt.exclude)) {
    Fail(ctx, *problem);
    return;
  }
  ProjectDefinition record;
  record.Exclude = opt.exclude;
  // Both folders are stored in absolute form without a trailing separator, and checked only after
  // that, because that form is the text written to the file.
  record.Path = WithoutTrailingSeparator(AbsolutePath(opt.folder));
  // An empty --target stays empty, meaning no target folder: show prints it as (none) and sync
  // refuses such a project.
  record.TargetPath = opt.target.empty() ? "" : WithoutTrailingSeparator(AbsolutePath(opt.target));
  record.FileTypes = opt.types;
  for (const std::string* value : {&record.Path, &record.TargetPath, &record.FileTypes}) {
    if (!StorableValue(*value)) {
      Fail(ctx, "\"" + *value +
                    "\" cannot be stored in a project file (it holds \"<\" or a line break)");
      return;
    }
  }
  // Validity is checked after storability, so the message names the absolute path as it would have
  // been stored.
  if (!ValidFolderPath(record.Path)) {
    Fail(ctx, record.Path + ": not a valid folder path");
    return;
  }
  if (!record.TargetPath.empty() && !ValidFolderPath(record.TargetPath)) {
    Fail(ctx, record.TargetPath + ": not a valid folder path");
    return;
  }
  record.AllFiles = opt.all_files;
  record.QuickCheck = opt.quick;
  record.IncludeSubfolders = opt.subfolders;
  record.Rules = SyncRules{.SyncNew = opt.sync_new,
                           .SyncModified = opt.sync_modified,
                           .SyncDelete = opt.sync_delete,
                           .SyncAllNew = opt.sync_all,
                           .SyncOnlyNewer = opt.only_newer,
                           .SyncWarning = opt.ask,
                           .Deletion = opt.deletion};
  record.ProjectFile = AbsolutePath(opt.project);
  if (!StorableValue(record.ProjectFile)) {
    Fail(ctx, record.ProjectFile + ": this name cannot be stored in a project file");
    return;
  }
  // Without --force anything already at that path is refused, so an earlier project is not
  // overwritten by accident.
  if (!opt.force && ctx.fs->Stat(record.ProjectFile)) {
    Fail(ctx, record.ProjectFile + ": already exists (use --force to replace it)");
    return;
  }
  // The record is saved with an empty FileCollection, so the new project starts with no stored
  // files.
  CliProjectHost host;
  FileCollection none;
  std::vector<AcceptedFile> accepted;
  const ProjectFileOutcome saved = SaveFileList(record, none, host, accepted, {.fs = *ctx.fs});
  // On failure only the outcome's problem is reported; nothing goes to standard output.
  if (!saved.done()) {
    Fail(ctx, saved.problem);
    return;
  }
  *ctx.out << "created " << EscapedName(record.ProjectFile) << '\n';
  // A missing watched folder does not stop the command: the file is already written and only a
  // note goes to the error stream, leaving the exit code unchanged.
  if (!ctx.fs->Stat(record.Path)) {
    *ctx.err << "brindlewick-cli: note: the folder " << EscapedName(record.Path)
             << " does not exist yet\n";
  }
}

const char* YesNo(bool b) {
  return b ? "yes" : "no";
}

// The patterns in the order given, each escaped as a name is and quoted, so a blank inside one
// stays visible.
std::string ExcludeList(const std::vector<std::string>& patterns) {
  // The empty list prints as (none), unlike a list holding one empty pattern, which prints as "".
  // Two patterns give two quoted items joined by one blank.
  if (patterns.empty()) return "(none)";
  std::string text;
  for (const std::string& pattern : patterns) {
    if (!text.empty()) text += ' ';
    text += '"' + EscapedName(pattern) + '"';
  }
  return text;
}

void RunShow(const std::string& project, CliContext& ctx) {
  LoadedProject loaded;
  // When reading fails nothing is printed here.
  if (!ReadNamedProject(project, ctx, loaded)) return;
  const ProjectDefinition& r = loaded.record;
  std::ostream& out = *ctx.out;
  // Every text taken from the file goes through EscapedName; only fixed words such as (none) and
  // "all files" are printed as they are.
  out << "Project file:   " << EscapedName(r.ProjectFile) << '\n'
      << "Folder:         " << EscapedName(r.Path) << '\n'
      << "Sub-folders:    " << YesNo(r.IncludeSubfolders) << '\n'
      << "File types:     " << (r.AllFiles ? std::string("all files") : EscapedName(r.FileTypes))
      << '\n'
      << "Exclude:        " << ExcludeList(r.Exclude) << '\n'
      << "Target folder:  "
      << (r.TargetPath.empty() ? std::string("(none)") : EscapedName(r.TargetPath)) << '\n'
      << "Last check:     "
      << (r.LastRefresh.empty() ? LangText("TXT_NOT_RUNNED") : EscapedName(r.LastRefresh)) << '\n'
      << "Sync rules:     copy new " << YesNo(r.Rules.SyncNew) << ", copy modified "
      << YesNo(r.Rules.SyncModified) << ", delete " << YesNo(r.Rules.SyncDelete)
      << ", copy unchanged " << YesNo(r.Rules.SyncAllNew) << ", only newer "
      << YesNo(r.Rules.SyncOnlyNewer) << ", ask " << YesNo(r.Rules.SyncWarning) << '\n'
      << "Deletion:       " << DeletionModeWord(r.Rules.Deletion) << '\n'
      << "Scan after OK:  " << YesNo(r.RunNow) << '\n'
      << "Quick check:    " << YesNo(r.QuickCheck) << '\n'
      << "Stored files:   " << loaded.files.Count() << '\n';
}

}  // namespace

// The parser checks the word against the three allowed ones before the callback runs; set is then
// called only when ParseDeletionMode accepts the word, so otherwise the caller's mode is left as
// it was.
void AddDeletionOption(CLI::App& sub, std::function<void(DeletionMode)> set,
                       const std::string& description) {
  sub.add_option_function<std::string>(
         "--deletion",
         [set = std::move(set)](const std::string& word) {
           DeletionMode mode = DeletionMode::Trash;
           if (ParseDeletionMode(word, mode)) set(mode);
         },
         description)
      ->check(CLI::IsMember({"trash", "versions", "permanent"}));
}

void AddNewCommand(CLI::App& app, CliContext& ctx) {
  // Shared between the option bindings and the callback, so the options outlive this function
  // until parsing is done; ctx is captured by reference and must outlive the App.
  auto opt = std::make_shared<NewOptions>();
  CLI::App* sub = app.add_subcommand("new", "Write a new project file with an empty file list");
  sub->add_option("PROJECT", opt->project, "The project file to write")->required();
  sub->add_option("--folder", opt->folder, "The folder to watch")->required();
  auto* types = sub->add_option("--types", opt->types, "File types to watch, e.g. \"GIF;JPG\"");
  auto* all = sub->add_flag("--all-files", opt->all_files, "Watch every file");
  // The parser rejects both options given together; RunNew's check also covers neither being
  // given.
  types->excludes(all);
  sub->add_flag("--subfolders", opt->subfolders, "Include sub-folders");
  sub->add_option("--exclude", opt->exclude,
                  "Leave out paths matching this pattern, e.g. \"*.tmp\", \"node_modules/\" or "
                  "\"/build/\" (repeatable)")
      ->allow_extra_args(false);
  sub->add_option("--target", opt->target, "The folder to keep in step");
  sub->add_flag("--sync-new", opt->sync_new, "Copy new files");
  sub->add_flag("--sync-modified", opt->sync_modified, "Copy modified files");
  sub->add_flag("--sync-delete", opt->sync_delete, "Delete files in the target folder");
  sub->add_flag("--sync-all", opt->sync_all, "Copy unchanged files too");
  sub->add_flag("--only-newer", opt->only_newer, "Leave a newer target file alone");
  sub->add_flag("--ask", opt->ask, "Ask before overwriting or deleting a newer file");
  AddDeletionOption(
      *sub, [opt](DeletionMode mode) { opt->deletion = mode; },
      "What becomes of target files a synchronisation deletes or replaces: trash "
      "(the default), versions or permanent");
  sub->add_flag("--force", opt->force, "Replace an existing project file");
  sub->add_flag("--quick", opt->quick,
                "Check quickly: trust files whose size, time and identity are those of the last "
                "accepted check, without reading them");
  sub->callback([opt, &ctx] { RunNew(*opt, ctx); });
}

void AddShowCommand(CLI::App& app, CliContext& ctx) {
  // Shared with the callback so the parsed name is still alive when RunShow runs after parsing.
  auto project = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand("show", "Print a project's settings and stored file count");
  sub->add_option("PROJECT", *project, "The project file")->required();
  sub->callback([project, &ctx] { RunShow(*project, ctx); });
}

}  // namespace bw::cli
