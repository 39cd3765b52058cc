// Registration of the command-line program's subcommands.
#pragma once

#include <CLI/CLI.hpp>

#include "app/cli/cli_context.h"

namespace bw::cli {

void AddCrcCommand(CLI::App& app, CliContext& ctx);
void AddSettingsCommand(CLI::App& app, CliContext& ctx);
void AddNewCommand(CLI::App& app, CliContext& ctx);
void AddShowCommand(CLI::App& app, CliContext& ctx);
void AddCheckCommand(CLI::App& app, CliContext& ctx);
void AddSyncCommand(CLI::App& app, CliContext& ctx);

}  // namespace bw::cli
