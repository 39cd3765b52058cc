// Registration of the command-line program's subcommands.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "app/cli/cli_context.h"
#include "project/project_definition.h"

namespace bw::cli {

void AddCrcCommand(CLI::App& app, CliContext& ctx);
void AddSettingsCommand(CLI::App& app, CliContext& ctx);
void AddNewCommand(CLI::App& app, CliContext& ctx);
void AddShowCommand(CLI::App& app, CliContext& ctx);
void AddCheckCommand(CLI::App& app, CliContext& ctx);
void AddSyncCommand(CLI::App& app, CliContext& ctx);
void AddWatchCommand(CLI::App& app, CliContext& ctx);

// "--deletion trash|versions|permanent" on `sub`; any other word is refused by the parser.
void AddDeletionOption(CLI::App& sub, std::function<void(DeletionMode)> set,
                       const std::string& description);

}  // namespace bw::cli
