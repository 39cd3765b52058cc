// brindlewick-cli: the checks, projects and settings of Brindlewick without a window.
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/cli/cli_support.h"
#include "app/cli/commands.h"
#include "app/cli/standard_output.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // The worker threads allocate almost nothing once started, so arenas of their own would only
  // hold freed buffers back from the main one: one arena keeps a large check's peak lower.
  mallopt(M_ARENA_MAX, 1);
#endif
  // A reader that went is an error of a write, told as EPIPE: the run ends on its own terms (a
  // synchronisation keeps its retry list) and then ends quietly with SIGPIPE's status.
  signal(SIGPIPE, SIG_IGN);
  bw::cli::StandardOutput output(STDOUT_FILENO, bw::cli::InterruptRequest());
  // std::cout too (the help and version texts), given back before `output` goes.
  struct CoutOnto {
    std::streambuf* kept;
    ~CoutOnto() { std::cout.rdbuf(kept); }
  } cout_onto{std::cout.rdbuf(&output)};
  const auto exit_status = [&](int status) {
    std::cout.flush();
    return bw::cli::ExitStatusAfterOutput(output, status, std::cerr);
  };

  bw::cli::CliContext ctx;
  ctx.out = &std::cout;
  ctx.err = &std::cerr;
  ctx.fs = &bw::RealFileSystem();

  CLI::App app{"Brindlewick: watches folders for changes and keeps a second folder in step.",
               "brindlewick-cli"};
  app.set_version_flag("--version", std::string("brindlewick-cli ") + BW_VERSION_TEXT);
  app.add_option("--settings", ctx.settings_file,
                 "Settings file to use instead of the program's own setting.ini");
  app.require_subcommand(1);
  app.fallthrough(false);

  bw::cli::AddCrcCommand(app, ctx);
  bw::cli::AddNewCommand(app, ctx);
  bw::cli::AddShowCommand(app, ctx);
  bw::cli::AddCheckCommand(app, ctx);
  bw::cli::AddSyncCommand(app, ctx);
  bw::cli::AddWatchCommand(app, ctx);
  bw::cli::AddSettingsCommand(app, ctx);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return exit_status(app.exit(e) == 0 ? 0 : 2);
  } catch (const std::exception& e) {
    // Out of memory, or a library giving up: say so rather than end without a word.
    std::cout.flush();
    std::cerr << "brindlewick-cli: error: " << e.what() << '\n';
    return exit_status(static_cast<int>(bw::cli::ExitStatus::Error));
  }
  return exit_status(static_cast<int>(ctx.exit_code));
}
