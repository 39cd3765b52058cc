// The main window's commands as one table: the tools each command owns, their caption, icon and
// shortcut, when they are usable, and what a click does. Menus, toolbars and the tray menu only
// arrange those tools by key.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "project/project_state.h"

namespace bw {

class FrmContents;
class FrmMainForm;

// What the main window is doing, as its tools see it.
enum class CommandMode { NoProject = 0, Idle = 1, Running = 2 };

// When the tools of a command are enabled.
enum class CommandRule {
  Always,
  NotWhileRunning,
  OnlyWhileRunning,
  // A project is open and no task runs.
  Idle,
  // Idle, and the active project has changes that are not saved.
  IdleAndModified,
  // Idle, and the active project has been checked, so there are statuses to filter and sync.
  IdleAndChecked,
  // A project window is active, whether a task runs or not.
  ProjectOpen,
  // The search box holds text to look for.
  SearchText,
};

// What the enable rules look at.
struct CommandContext {
  CommandMode mode = CommandMode::NoProject;
  bool project_open = false;
  bool modified = false;
  bool checked = false;
  bool search_text = false;
};

bool CommandEnabled(CommandRule rule, const CommandContext& context);

struct MainCommand;

// What a command's handler is given when one of its tools is clicked.
struct CommandCall {
  FrmMainForm& main;
  // The active project's window; null when none is open.
  FrmContents* active;
  // The path of a recent-files entry; empty for the other commands.
  const QString& argument;
  const MainCommand& command;
};

struct MainCommand {
  // The object names of the command's tools. The menu and the toolbar variant of one command
  // share its row; a command with one tool leaves the second key null.
  std::array<const char*, 2> keys;
  // Message key of the caption; null for a command whose tools show their own text.
  const char* caption = nullptr;
  // The caption names the program (the app-name placeholder is replaced).
  bool app_name = false;
  // Image key of the icon; null for none.
  const char* image = nullptr;
  // A key sequence in QKeySequence's portable text ("Ctrl+S"); null for none. Only the first
  // key's tool gets it: two actions sharing one shortcut would make it ambiguous.
  const char* shortcut = nullptr;
  CommandRule enabled = CommandRule::Always;
  bool checkable = false;
  // A display filter: the view of the active project it shows. Its tool is checked while the
  // active project shows that view.
  std::optional<FileView> filter = std::nullopt;
  // Shown only while duplicate detection is on: without it the duplicates view stays empty.
  bool needs_duplicates = false;
  // The tools are made one per entry of a list (the recent files), not once at start.
  bool per_entry = false;
  // Null for a tool whose click only opens its menu.
  void (*run)(const CommandCall& call) = nullptr;

  bool HasKey(const QString& key) const;
};

}  // namespace bw
