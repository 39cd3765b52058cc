// `crc [--crc16] PATH...`: the CRC text of each file, as a check computes it.
#include <iostream>
#include <memory>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/name_text.h"
#include "platform/file_system.h"
#include "project/cls_crc.h"
#include "project/file_fingerprint.h"

namespace bw::cli {
namespace {

// CLI11 fills these fields while parsing, and the subcommand's callback reads them afterwards.
struct CrcOptions {
  bool crc16 = false;
  std::vector<std::string> paths;
};

void RunCrc(const CrcOptions& opt, CliContext& ctx) {
  FileSystem& fs = *ctx.fs;
  for (const std::string& path : opt.paths) {
    // Once the output stream has failed, the remaining paths are skipped.
    if (!*ctx.out) return;  // nobody reads the rest
    std::string why;
    auto st = fs.Stat(path, &why);
    if (!st) {
      *ctx.err << "brindlewick-cli: " << EscapedName(path) << ": no such file (" << why << ")\n";
      ctx.exit_code = ExitStatus::Error;
      // A bad path sets exit status 2, but the other paths are still processed.
      continue;
    }
    if (st->kind == EntryKind::Folder) {
      *ctx.err << "brindlewick-cli: " << EscapedName(path) << ": is a folder, not a file\n";
      ctx.exit_code = ExitStatus::Error;
      continue;
    }
    clsCRC crc;
    // Each file gets a fresh clsCRC with the algorithm chosen by --crc16.
    crc.Algorithm(opt.crc16 ? clsCRC::kCrc16 : clsCRC::kCrc32);
    *ctx.out << CrcText(crc.CalculateFile(path, fs)) << "  " << EscapedName(path) << '\n';
  }
}

}  // namespace

void AddCrcCommand(CLI::App& app, CliContext& ctx) {
  // The options live in a shared_ptr that the callback holds, so they outlive this function; ctx
  // is captured by reference and must outlive parsing.
  auto opt = std::make_shared<CrcOptions>();
  CLI::App* sub = app.add_subcommand(
      "crc",
      "Print the CRC-32 of each file as a check computes it (\"0\" for an empty or "
      "unreadable file)");
  sub->add_flag("--crc16", opt->crc16, "Use CRC-16/XMODEM instead of CRC-32");
  // required() makes the parser refuse the subcommand when no path is given.
  sub->add_option("PATH", opt->paths, "Files to fingerprint")->required();
  sub->callback([opt, &ctx] { RunCrc(*opt, ctx); });
}

}  // namespace bw::cli
