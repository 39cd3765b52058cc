/*
 * The main window's command table and the lookups over it. CommandEnabled turns a rule and the
 * window's current context into whether a command's tools are enabled, HasKey matches a tool's
 * object name against a row's keys, and FindCommand walks the table that Commands returns to find
 * the row owning a name. The table is a function-local static constexpr array, built once and
 * shared by every call, so the pointers FindCommand hands out stay valid for the program's life.
 * Handlers are captureless lambdas stored as plain function pointers, so each reaches the window
 * only through the CommandCall it is given.
 */
#include "ui/main_command.h"

#include <QLatin1String>
#include <string>

#include "text/lang_text.h"
#include "ui/frm_contents.h"
#include "ui/frm_main_form.h"
#include "ui/maker_pages.h"
#include "ui/qt_path.h"

namespace bw {

bool CommandEnabled(CommandRule rule, const CommandContext& context) {
  // Worked out once because three of the rules combine it with a second flag.
  const bool idle = context.mode == CommandMode::Idle;
  // Every enumerator returns inside the switch; the return after it is reached only by a value
  // outside the enum, such as one made by a cast.
  switch (rule) {
    case CommandRule::Always:
      return true;
    // True in NoProject as well as in Idle, so New, Open and Options work before any project is
    // open.
    case CommandRule::NotWhileRunning:
      return context.mode != CommandMode::Running;
    case CommandRule::OnlyWhileRunning:
      return context.mode == CommandMode::Running;
    case CommandRule::Idle:
      return idle;
    case CommandRule::IdleAndModified:
      return idle && context.modified;
    case CommandRule::IdleAndChecked:
      return idle && context.checked;
    // Ignores the mode, so Save As stays usable while a task runs.
    case CommandRule::ProjectOpen:
      return context.project_open;
    // Ignores the mode too: searching back or forward depends only on the box holding text.
    case CommandRule::SearchText:
      return context.search_text;
  }
  return false;
}

bool MainCommand::HasKey(const QString& key) const {
  for (const char* own : keys) {
    // The null test skips the unused second key of a one-tool command. Comparing against
    // QLatin1String checks the key without building a QString for it.
    if (own && key == QLatin1String(own)) return true;
  }
  return false;
}

// A member, so the handlers reach the window's own steps (EditSync, SearchFromBox, ...).
std::span<const MainCommand> FrmMainForm::Commands() {
  using Call = const CommandCall&;
  using R = CommandRule;
  // The toolbar's Help and the menu's Contents differ in caption and rule, not in what they do.
  constexpr auto show_help = [](Call call) {
    // Shared by both Help rows; when the help hook is unset, the click does nothing.
    if (call.main.dialogs_.help) call.main.dialogs_.help(1);
  };
  constexpr auto show_filter = [](Call call) {
    // Only rows that set a filter use this handler, so the optional always holds a value here.
    if (call.active) call.active->showFilter(*call.command.filter);
  };
  // Each object name appears in only one row, so the row FindCommand picks does not depend on this
  // order. Designated initializers must follow the member order of MainCommand, so any field added
  // to a row has to go in its declared place.
  static constexpr MainCommand kCommands[] = {
      {.keys = {"mNew", "tNew"},
       .caption = "TXT_NEW",
       .image = "pNew",
       .shortcut = "Ctrl+N",
       .enabled = R::NotWhileRunning,
       .run = [](Call call) { call.main.NewProject(); }},
      {.keys = {"mOpen", "tOpen"},
       .caption = "TXT_Open",
       .image = "pOpen",
       .shortcut = "Ctrl+O",
       .enabled = R::NotWhileRunning,
       .run = [](Call call) { call.main.OpenPath(""); }},
      {.keys = {"mSave", "tSave"},
       .caption = "TXT_Save",
       .image = "pSave",
       .shortcut = "Ctrl+S",
       .enabled = R::IdleAndModified,
       .run =
           [](Call call) {
             // After saving, the states are refreshed as Idle, the only mode in which Save is
             // enabled.
             if (!call.active) return;
             call.active->Save();
             call.main.UpdateCommandStates(bw::CommandMode::Idle);
           }},
      {.keys = {"mSaveAs"},
       .caption = "TXT_SaveAS",
       .shortcut = "Ctrl+Shift+S",
       .enabled = R::ProjectOpen,
       .run =
           [](Call call) {
             if (call.active) call.active->Save(true, true);
             // Refreshed with the window's current mode rather than Idle, because Save As is also
             // enabled while a task runs.
             call.main.UpdateCommandStates(call.main.CommandMode());
           }},
      {.keys = {"mClose"},
       .caption = "TXT_Close",
       .shortcut = "Ctrl+W",
       .enabled = R::Idle,
       .run =
           [](Call call) {
             // Closes the dock window holding the active project, found by that project's dock
             // key.
             if (call.active) call.main.DocumentWindow(call.active->DockKey())->close();
           }},
      {.keys = {"mOptions", "tOption"},
       .caption = "TXT_Options",
       .image = "pOptions",
       .shortcut = "Ctrl+,",
       .enabled = R::NotWhileRunning,
       .run = [](Call call) { call.main.EditOptions(); }},
      {.keys = {"mExit"},
       .caption = "TXT_Exit",
       .shortcut = "Ctrl+Q",
       .run = [](Call call) { call.main.close(); }},
      {.keys = {"mnu_Help"},
       .caption = "TXT_Contents",
       .image = "pHelp",
       .shortcut = "F1",
       .run = show_help},
      {.keys = {"tHelp"},
       .caption = "TXT_Help",
       .image = "pHelp",
       .enabled = R::NotWhileRunning,
       .run = show_help},
      {.keys = {"Webpage1"},
       .caption = "frmmnuweb2",
       .app_name = true,
       .run = [](Call call) { call.main.opener_.OpenDocument(LangText("APPURL")); }},
      {.keys = {"Webpage2"},
       .caption = "frmmnuweb3",
       .run = [](Call call) { call.main.opener_.OpenDocument(kMakerSupportPage); }},
      {.keys = {"Report"},
       .caption = "txtreportabug",
       .run =
           [](Call call) {
             // The report address is a translated base followed by the product code and the
             // version parts joined by dots; version 2.1.0, for example, gives "&ver=2.1.0".
             call.main.opener_.OpenDocument(
                 LangText("txtreportabug1") + "?software=" + kProductCode +
                 "&ver=" + std::to_string(BW_VERSION_MAJOR) + "." +
                 std::to_string(BW_VERSION_MINOR) + "." + std::to_string(BW_VERSION_PATCH));
           }},
      {.keys = {"Webpage4"},
       .caption = "frmmnuweb7",
       .run =
           [](Call call) {
             // Does nothing when no update check is set.
             if (call.main.update_check_) call.main.update_check_();
           }},
      {.keys = {"Webpage3"},
       .caption = "frmmnuweb5",
       .run = [](Call call) { call.main.opener_.OpenDocument(kMakerHomePage); }},
      {.keys = {"mnu_About"},
       .caption = "TXT_About",
       .app_name = true,
       .run =
           [](Call call) {
             // Does nothing when no About dialog is set.
             if (call.main.dialogs_.about) call.main.dialogs_.about();
           }},
      {.keys = {"tRun"},
       .caption = "TXT_RUN",
       .image = "pRun",
       .shortcut = "F5",
       .enabled = R::Idle,
       .run =
           [](Call call) {
             // Runs only when a project window is active; the Idle rule already keeps it off while
             // a task runs.
             if (call.active) call.active->RunSync();
           }},
      // The tray's Stop ends the run, like the pane's Cancel.
      {.keys = {"tStop"},
       .caption = "TXT_STOP",
       .image = "pStop",
       .shortcut = "Esc",
       .enabled = R::OnlyWhileRunning,
       .run = [](Call call) { call.main.StopTasks(); }},
      {.keys = {"tRefresh"},
       .caption = "TXT_Refresh",
       .image = "pRefresh",
       .shortcut = "Ctrl+R",
       .enabled = R::IdleAndChecked,
       .run =
           [](Call call) {
             // Edits the sync settings of the active project; without one, the click does nothing.
             if (call.active) call.main.EditSync(*call.active);
           }},
      {.keys = {"tProject"},
       .caption = "TXT_ProjectSettings",
       .image = "pProject",
       .shortcut = "Ctrl+P",
       .enabled = R::Idle,
       .run =
           [](Call call) {
             // Edits the active project's settings; without one, the click does nothing.
             if (call.active) call.main.EditProject(*call.active);
           }},
      // Checked while the search bar shows.
      {.keys = {"tSearch"},
       .caption = "TXT_SEARCH",
       .image = "pSearch",
       .shortcut = "Ctrl+F",
       .enabled = R::Idle,
       .checkable = true,
       .run = [](Call call) { call.main.ToggleSearchBar(); }},
      // Its click only opens the list of display filters. The filters follow its rule: their
      // shortcuts work only when the list could be opened.
      {.keys = {"tShowAll"}, .caption = "TXT_Show", .image = "pShow", .enabled = R::IdleAndChecked},
      {.keys = {"tShow0"},
       .caption = "TXT_TheSameFiles",
       .image = "pGray",
       .shortcut = "Ctrl+1",
       .enabled = R::IdleAndChecked,
       .checkable = true,
       .filter = FileView::Unchanged,
       .run = show_filter},
      {.keys = {"tShow1"},
       .caption = "TXT_NewFiles",
       .image = "pGreen",
       .shortcut = "Ctrl+2",
       .enabled = R::IdleAndChecked,
       .checkable = true,
       .filter = FileView::New,
       .run = show_filter},
      {.keys = {"tShow2"},
       .caption = "TXT_Edit",
       .image = "pBlue",
       .shortcut = "Ctrl+3",
       .enabled = R::IdleAndChecked,
       .checkable = true,
       .filter = FileView::Changed,
       .run = show_filter},
      {.keys = {"tShow3"},
       .caption = "TXT_Deleted",
       .image = "pRed",
       .shortcut = "Ctrl+4",
       .enabled = R::IdleAndChecked,
       .checkable = true,
       .filter = FileView::Deleted,
       .run = show_filter},
      {.keys = {"tShow5"},
       .caption = "TXT_DUBLICATES",
       .image = "pMagenta",
       .shortcut = "Ctrl+5",
       .enabled = R::IdleAndChecked,
       .checkable = true,
       .filter = FileView::Duplicates,
       .needs_duplicates = true,
       .run = show_filter},
      {.keys = {"tShow4"},
       .caption = "TXT_AllFiles",
       .shortcut = "Ctrl+6",
       .enabled = R::IdleAndChecked,
       .checkable = true,
       .filter = FileView::All,
       .run = show_filter},
      {.keys = {"tMaximize"},
       .caption = "TXT_OPENAPP",
       .app_name = true,
       .run = [](Call call) { call.main.RestoreMainWindow(); }},
      {.keys = {"tSearchBack"},
       .caption = "TXT_BACK",
       .image = "pUp",
       .shortcut = "Shift+F3",
       .enabled = R::SearchText,
       .run = [](Call call) { call.main.SearchFromBox(true); }},
      {.keys = {"tSearchForward"},
       .caption = "TXT_FORWARD",
       .image = "pDown",
       .shortcut = "F3",
       .enabled = R::SearchText,
       .run = [](Call call) { call.main.SearchFromBox(false); }},
      // One entry per recent file, captioned with its path, which it passes as the argument.
      {.keys = {"Recentfile"},
       .enabled = R::NotWhileRunning,
       .per_entry = true,
       .run = [](Call call) { call.main.OpenPath(PathFromQt(call.argument)); }},
  };
  // The array converts to a span over all its rows.
  return kCommands;
}

// A linear search that returns the row owning `key`, or null when no row does, such as for a tool
// name the table does not list.
const MainCommand* FrmMainForm::FindCommand(const QString& key) {
  for (const MainCommand& command : Commands()) {
    if (command.HasKey(key)) return &command;
  }
  return nullptr;
}

}  // namespace bw
