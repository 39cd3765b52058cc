// `check PROJECT`: runs a check and lists the files with their status.
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "app/cli/check_run.h"
#include "app/cli/cli_support.h"
#include "app/cli/commands.h"
#include "app/cli/name_text.h"
#include "app/cli/run_output.h"
#include "project/size_text.h"

namespace bw::cli {
namespace {

struct CheckOptions {
  std::string project;
  bool accept = false;
  std::string view = "all";
  bool json = false;
  std::string report;
  bool background = false;
  bool quick = false;
};

FileView ViewOf(const std::string& name) {
  if (name == "new") return FileView::New;
  if (name == "changed") return FileView::Changed;
  if (name == "deleted") return FileView::Deleted;
  if (name == "unchanged") return FileView::Unchanged;
  if (name == "duplicates") return FileView::Duplicates;
  return FileView::All;
}

nlohmann::json FileJson(const FileClass& f) {
  nlohmann::json j = {{"status", StatusWord(f.Tag)},
                      {"size", f.FileSize},
                      {"crc", f.CRC.str()},
                      {"old_size", nullptr},
                      {"old_crc", nullptr}};
  SetName(j, "path", f.FileName);
  if (const FileClass* old = f.OldFileIfAny(); old && !old->CRC.empty()) {
    j["old_size"] = old->FileSize;
    j["old_crc"] = old->CRC.str();
  }
  return j;
}

// Written record by record as the lists are gone through: a check of many files never holds its
// whole document. The members come in the order a JSON object sorts them.
void PrintJson(const CheckRun& run, CliContext& ctx) {
  const ProjectState& s = run.state;
  // Names are bytes from the disk; invalid UTF-8 is replaced rather than failing the output.
  JsonObjectWriter out(*ctx.out);
  out.Member("completed", run.result.completed);
  out.BeginArray("duplicate_groups");
  for (const auto& g : s.DuplicateGroups) {
    nlohmann::json files = {g->FileName};
    for (const auto& sub : g->SubFiles()) files.push_back(sub->Value);
    nlohmann::json group = {{"key", g->Key}, {"files", files}};
    // The exact bytes of names that are not UTF-8, in the same order.
    bool exact = IsValidUtf8(g->FileName);
    for (const auto& sub : g->SubFiles()) exact = exact && IsValidUtf8(sub->Value);
    if (!exact) {
      nlohmann::json bytes = {PercentEncoded(g->FileName)};
      for (const auto& sub : g->SubFiles()) bytes.push_back(PercentEncoded(sub->Value));
      group["files_bytes"] = std::move(bytes);
    }
    out.Item(group);
  }
  out.EndArray();
  out.BeginArray("errors");
  if (const auto& problem = run.result.problem) {
    nlohmann::json error = {{"reason", problem->reason}};
    SetName(error, "path", problem->path);
    out.Item(error);
  }
  for (const auto& e : run.result.errors) {
    nlohmann::json error = {{"reason", e.reason}};
    SetName(error, "path", e.path);
    out.Item(error);
  }
  out.EndArray();
  out.BeginArray("files");
  if (s.CurrentView == FileView::Duplicates) {
    for (const auto& row : s.DuplicateRows()) {
      if (row.file) out.Item(FileJson(*row.file));
    }
  } else {
    for (const FileClass* f : run.result.rows) out.Item(FileJson(*f));
  }
  out.EndArray();
  out.Member("summary", {{"unchanged", s.counts.Unchanged},
                         {"changed", s.counts.Changed},
                         {"new", s.counts.New},
                         {"deleted", s.counts.Deleted},
                         {"duplicates", s.counts.Duplicates}});
  out.Member("trusted", run.result.trusted);
  out.End();
}

void PrintList(const CheckRun& run, CliContext& ctx) {
  const ProjectState& s = run.state;
  std::ostream& out = *ctx.out;
  if (s.CurrentView == FileView::Duplicates) {
    for (const auto& row : s.DuplicateRows()) {
      if (row.group) {
        const size_t n = row.group->SubFiles().Count() + 1;
        const FileClass* first = s.WorkingFiles.Item(row.group->FileName);
        out << "# " << n << " files with equal content (" << row.group->Key << "), "
            << SizeText(first ? first->FileSize * static_cast<int64_t>(n) : 0) << '\n';
      } else if (row.file) {
        out << StatusWord(row.file->Tag) << '\t' << EscapedName(row.file->FileName) << '\n';
      }
    }
  } else {
    for (const FileClass* f : run.result.rows)
      out << StatusWord(f->Tag) << '\t' << EscapedName(f->FileName) << '\n';
  }
  out << "summary: " << s.getStatString();
  if (!run.result.errors.empty()) out << ", errors: " << run.result.errors.size();
  if (run.quick) out << ", trusted: " << run.result.trusted;
  out << '\n';
}

void RunCheckCommand(const CheckOptions& opt, CliContext& ctx) {
  CheckRun run;
  CheckRunOptions run_options;
  run_options.view = ViewOf(opt.view);
  run_options.report_folder = opt.report;
  run_options.background = opt.background;
  run_options.quick = opt.quick;
  run_options.release_baseline = true;
  if (!RunCheck(opt.project, run_options, ctx, run)) return;
  PrintCheckErrors(run.result, ctx);
  if (opt.json) {
    PrintJson(run, ctx);
  } else {
    PrintList(run, ctx);
  }
  ctx.out->flush();
  if (!*ctx.out) {
    // Nobody saw what changed: accepting it now would hide it from every later check.
    ctx.exit_code = ExitStatus::Error;
    return;
  }
  if (!run.result.completed) return;  // exit code already set
  // What could not be read needs attention as much as what changed.
  const FileCounts& c = run.state.counts;
  const bool attention = (c.Changed + c.New + c.Deleted) > 0 || !run.result.errors.empty();
  ctx.exit_code = attention ? ExitStatus::Attention : ExitStatus::Success;
  // A report asked for and not written is a failure of the command, though the check stands.
  if (run.result.report_problem) ctx.exit_code = ExitStatus::Error;
  if (opt.accept) AcceptCheck(run, ctx);  // sets exit code 2 when the save failed
}

}  // namespace

void AddCheckCommand(CLI::App& app, CliContext& ctx) {
  auto opt = std::make_shared<CheckOptions>();
  CLI::App* sub = app.add_subcommand(
      "check",
      "Check a project: list new, changed, deleted and unchanged files (exit status 0 "
      "when nothing changed, 1 when something did or some files or folders could not be read, 2 "
      "when the check could not run, 130 when stopped)");
  sub->add_option("PROJECT", opt->project, "The project file")->required();
  sub->add_flag("--accept", opt->accept,
                "Save the project, accepting the result as the new baseline");
  sub->add_option("--view", opt->view, "Which files to list")
      ->check(CLI::IsMember({"all", "new", "changed", "deleted", "unchanged", "duplicates"}));
  sub->add_flag("--json", opt->json, "Print one JSON object instead of lines");
  sub->add_option("--report", opt->report, "Write the HTML report into this folder");
  sub->add_flag("--background", opt->background,
                "Read at idle disk and low processor priority, for scheduled runs");
  sub->add_flag("--quick", opt->quick,
                "Trust files whose size, time and identity are those of the last accepted check "
                "and do not read them (for this run; see new --quick)");
  sub->callback([opt, &ctx] { RunCheckCommand(*opt, ctx); });
}

}  // namespace bw::cli
