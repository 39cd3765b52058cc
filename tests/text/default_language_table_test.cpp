/*
 * Checks the built-in language table that DefaultLanguageTableBytes returns. The table parses to
 * exactly the expected keys, in stored order and with no key twice. Every line ends with CR LF
 * except the last, and each line is an entry the reader keeps. Chosen keys carry their stored
 * texts byte for byte. ProgramResource hands out these same bytes for the CUSTOM resource 101, and
 * nothing for the other type, id and empty-name cases tried.
 */
#include "text/default_language_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "text/language_table.h"
#include "text/program_resources.h"

namespace bw {
namespace {

// Every key the program looks up, in the stored order.
const std::vector<std::string> kExpectedKeys = {
    "TXT_APPNAME",
    "TXT_APP_STILLRUNNING",
    "APPURL",
    "TXT_CHECKONNET",
    "TXT_VISITUS",
    "TXT_About",
    "TXT_OPENAPP",
    "TXT_MAINMENU",
    "txtreportabug1",
    "TXT_File",
    "TXT_NEW",
    "TXT_Open",
    "TXT_Save",
    "TXT_SaveAS",
    "TXT_Exit",
    "TXT_Close",
    "TXT_Options",
    "TXT_RUN",
    "TXT_STOP",
    "TXT_ProjectSettings",
    "TXT_Help",
    "TXT_Show",
    "TXT_FileName",
    "TXT_Recentfiles",
    "TXT_Contents",
    "TXT_NewFiles",
    "TXT_TheSameFiles",
    "TXT_Edit",
    "TXT_Deleted",
    "TXT_AllFiles",
    "TXT_Size",
    "TXT_Date",
    "TXT_CRC",
    "TXT_TITLESAVE",
    "TXT_FILTER",
    "TXT_TITLEOPEN",
    "TXT_Refresh",
    "txt_Save1",
    "TXT_DELETED_FILES",
    "TXT_ADDED_FILES",
    "TXT_EDIT_FILES",
    "TXT_LASTUPDATED",
    "TXT_SEARCHINGUPDATES",
    "TXT_PROSESSINGFILES",
    "TXT_DUBLICATES",
    "TXT_SEARCH",
    "TXT_EMPTYFIELD",
    "TXT_SEARCHMNU",
    "TXT_FILTERMNU",
    "TXT_BACK",
    "TXT_FORWARD",
    "TXT_sEXTENTION",
    "TXT_sPath",
    "TXT_sCRC",
    "TXT_NOT_FOUND",
    "TXT_SAVE2",
    "TXT_NOT_RUNNED",
    "TXT_SYNCRO1",
    "TXT_SYNCRO2",
    "TXT_NOT_VALID_FILE",
    "TXT_FILE_NOT_EXIST",
    "TXT_FOLDER_NOT_EXIST",
    "TXT_FILETYPE_NOT_EXIST",
    "TXT_SelectFiles",
    "TXT_FOLDER_NOT_EXIST2",
    "TXT_ACTION_NEW",
    "TXT_ACTION_MODIFIED",
    "TXT_ACTION_DELETED",
    "TXT_NO_VALID_DATA",
    "TXT_ACTION",
    "TXT_APPSUMMARY",
    "TXT_REPORTS22",
    "TXT_ADDING_FILES",
    "TXT_YES",
    "TXT_EVERYMINUTE",
    "TXT_DISPLAYPOPUP",
    "TXT_DISPLAYTIME",
    "TXT_SEC",
    "TXT_RUNSYNCTRANSFER",
    "TXT_CHECKDUP",
    "TXT_INCLUDENULL",
    "TXT_INCLUDEFOLDER",
    "TXT_CREATELOG",
    "TXT_DISPLAYLOG",
    "TXT_LOG_PATH",
    "TXT_LOG_IN_APP",
    "TXT_AUTODISPLAY",
    "TXT_MINIMIZE",
    "TXT_COPYNEWFILES",
    "TXT_COPYMODIFIEDFILES",
    "TXT_DELETE",
    "TXT_COPYNOTEXIST",
    "TXT_NOACTIONIF",
    "TXT_DISPLAYQUESTION",
    "TXT_CANCEL",
    "TXT_OK",
    "TXT_GENERAL",
    "TXT_CHECKING",
    "TXT_RESET",
    "TXT_PROJECTOINFO",
    "TXT_PROJECTSETTINGS2",
    "TXT_FOLDER",
    "TXT_SEARCHSUB",
    "TXT_SYNCHO",
    "TXT_EXTRACTPATH",
    "TXT_FILTYPES",
    "TXT_SEARCHALLFILES",
    "TXT_FILTER2",
    "TXT_FILERDESC",
    "TXT_SYNCDESC",
    "TXT_GENSET",
    "TXT_DELMRU",
    "TXT_RESETSET",
    "TXT_MINUTTES",
    "TXT_DELMRU2",
    "TXT_DELSETTINGS",
    "TXT_DELETE2",
    "TXT_LOGGIN2",
    "TXT_RESETTINGS",
    "TXT_CHECKOPTIONS",
    "TXT_APPMINIMIED2",
    "TXT_DELETE_MRULIST",
    "TXT_DELETE_SETTINGS",
    "TXT_VERSION",
    "TXT_PROPATH",
    "TXT_PATH2",
    "TXT_SOURCEPATH",
    "TXT_PROJECT",
    "TXT_SYNCHSETTING",
    "frmmnuweb1",
    "frmmnuweb2",
    "frmmnuweb3",
    "frmmnuweb5",
    "txtreportabug",
    "frmmnuweb7",
    "TXT_LASTTIMERUNNED",
    "TXT_NO_CHANGE",
    "TXT_DUPLICATED_FILES",
    "TXT_FILES_TOTAL",
    "TXT_DELETE_MRULIST2",
    "TXT_PROGRESS",
    "TXT_FILE_SEARCHING",
    "TXT_FILE_PROSESSING",
    "TXT_DUPLICATED_FILES2",
    "TXT_SYNC_COLLECTION",
    "TXT_SYNC_COLL2",
    "TXT_COPYFILES",
    "TXT_DELETFILES",
    "TXT_RESET_FILELIST",
    "TXT_INITIALISE",
    "TXT_TASK",
    "TXT_SEARCHING",
    "TXT_CURRENTWAY",
    "TXT_FILESLOCATED",
    "TXT_STOP2",
    "TXT_DONT_SHOW",
    "TXT_RUNNOWE",
    "TXT_FILTER_NOT_VALID",
    // Added after the stored table's own entries: the folder a check could not read.
    "TXT_FOLDER_NOT_READ",
    // The About window's ownership line and legal notice.
    "TXT_COPYRIGHT",
    "TXT_WARNING",
    // What a check could not read, told after a check started by hand.
    "TXT_CHECK_NOT_READ",
    "TXT_CHECK_NOT_READ_MORE",
    // A report that could not be written, or not be shown.
    "TXT_REPORT_NOT_WRITTEN",
    "TXT_REPORT_NOT_OPENED",
    // A settings file that does not hold settings: the window's start-up message.
    "TXT_SETTINGS_DAMAGED",
    // The question before a synchronisation deletes most of the target's files.
    "TXT_MASS_DELETE",
    // The synchronisation dialog: its counts line, the list of planned actions and the deletion
    // mode.
    "TXT_SYNC_NO_CHECK",
    "TXT_SYNC_COUNTS",
    "TXT_SYNC_ONE_FILE",
    "TXT_SYNC_FILES",
    "TXT_SYNC_COL_ACTION",
    "TXT_SYNC_COL_FILE",
    "TXT_SYNC_COL_SIZE",
    "TXT_SYNC_COL_NOTE",
    "TXT_SYNC_ACT_COPY",
    "TXT_SYNC_ACT_COPYUNCHANGED",
    "TXT_SYNC_ACT_MOVE",
    "TXT_SYNC_ACT_DELETE",
    "TXT_SYNC_UPTODATE",
    "TXT_SYNC_TICKALL",
    "TXT_SYNC_UNTICKALL",
    "TXT_SYNC_TRASH",
    "TXT_SYNC_VERSIONS",
    "TXT_SYNC_PERMANENT",
    "TXT_SYNC_PLANNED",
    "TXT_PROGRESS_FILES",
    "TXT_PROGRESS_BYTES",
    "TXT_PROGRESS_RATE",
    "TXT_PROGRESS_LEFT",
    "TXT_SYNC_SUMMARY",
    "TXT_SYNC_PLANNING",
    "TXT_EXCLUDE_NOT_VALID",
    "TXT_EXCLUDE_LABEL",
    "TXT_EXCLUDE_DESC",
    "TXT_QUICK_CHECK",
    "TXT_QUICK_TRUSTED",
    "TXT_WATCH_OPTION",
    "TXT_WATCH_OVERFLOW",
    "TXT_WATCH_LIMIT",
    "TXT_WATCH_VANISHED",
    // The list of a content window: its columns, the filter line, the empty view, the row menu.
    "TXT_LIST_COL_STATUS",
    "TXT_LIST_COL_OLDSIZE",
    "TXT_LIST_COL_OLDCRC",
    "TXT_LIST_STATUS_NEW",
    "TXT_LIST_STATUS_CHANGED",
    "TXT_LIST_STATUS_DELETED",
    "TXT_LIST_STATUS_UNCHANGED",
    "TXT_LIST_COUNT_ALL",
    "TXT_LIST_COUNT_NEW",
    "TXT_LIST_COUNT_CHANGED",
    "TXT_LIST_COUNT_DELETED",
    "TXT_LIST_COUNT_DUPLICATES",
    "TXT_LIST_COUNT_UNCHANGED",
    "TXT_LIST_EMPTY_ALL",
    "TXT_LIST_EMPTY_NEW",
    "TXT_LIST_EMPTY_CHANGED",
    "TXT_LIST_EMPTY_DELETED",
    "TXT_LIST_EMPTY_DUPLICATES",
    "TXT_LIST_EMPTY_UNCHANGED",
    "TXT_LIST_FOLDER",
    "TXT_LIST_FOLDER_CLEAR",
    "TXT_LIST_OPEN",
    "TXT_LIST_OPEN_FOLDER",
    "TXT_LIST_COPY_PATH",
    "TXT_LIST_ONLY_FOLDER",
    "TXT_START_HINT",
    "TXT_START_NEW",
    "TXT_START_OPEN",
    "TXT_START_NO_RECENT",
    "TXT_SEARCH_NOT_FOUND",
    "TXT_SEARCH_FROM_TOP",
    "TXT_SEARCH_FROM_BOTTOM",
    "TXT_SEARCH_HITS_ONLY",
    "TXT_SEARCH_KEYS",
    "TXT_PROJECTMENU",
    "TXT_STOP_TO_EXIT",
};

// Comparing whole vectors checks count and order together; the set built from the keys is only as
// large as the key list when no key appears twice.
TEST(DefaultLanguageTableTest, HoldsEveryKeyOnceInOrder) {
  LanguageTable table = LanguageTable::Parse(DefaultLanguageTableBytes());
  std::vector<std::string> keys;
  // Keys are read from entries() and not through Find, so a repeated key or a changed order shows
  // up here even though Find would still answer.
  for (const LanguageTableEntry& entry : table.entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, kExpectedKeys);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
}

TEST(DefaultLanguageTableTest, EveryLineIsAnEntryEndedByCrLf) {
  const std::string bytes = DefaultLanguageTableBytes();
  // An empty table would pass the line-end loop trivially, so it is refused first.
  ASSERT_FALSE(bytes.empty());
  // Starts at one because the last line has no line end: "A\r\nB" holds one LF and gives two
  // lines.
  size_t lines = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      // The i > 0 test keeps a leading LF from reading before the buffer; any LF not preceded by
      // CR stops the test at its byte position.
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
      ++lines;
    }
  }
  // No blank line at either end, and no line that the table reader would skip.
  EXPECT_NE(bytes.front(), '\r');
  // A final CR LF would add one to the count for a line that holds nothing, so the table must end
  // straight after its last entry.
  EXPECT_NE(bytes.back(), '\n');
  // Equal counts mean the parser skipped no line as blank or malformed; one bad line would leave
  // one entry fewer than lines.
  EXPECT_EQ(LanguageTable::Parse(bytes).entries().size(), lines);
}

TEST(DefaultLanguageTableTest, CarriesTheProgramsTexts) {
  LanguageTable table = LanguageTable::Parse(DefaultLanguageTableBytes());
  // Texts are compared exactly as stored: placeholders such as %APP% stay unreplaced, the trailing
  // space of TXT_DISPLAYTIME is kept, and the vbCrLf joins of TXT_CHECKONNET appear as CR LF
  // pairs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TXT_APPNAME", "Brindlewick"},
      {"TXT_About", "About %APP%"},
      {"TXT_LOG_IN_APP", "XXX"},
      {"TXT_File", "&File"},
      {"TXT_DISPLAYTIME", "Display summary screen in "},
      {"TXT_DUBLICATES", "Dublicate Files"},
      {"TXT_FILETYPE_NOT_EXIST",
       "The file types your are trying to search for is not valid. Please fix this before you "
       "continue."},
      {"TXT_DELETE_SETTINGS", "Are you srue you want to reset all the settings?"},
      {"TXT_NOACTIONIF", "No action if destination file is newer then the source file"},
      {"TXT_FILERDESC", "You mat filter file types to look for. Mask ex : GIF;JPG;BMP"},
      {"TXT_FILE_PROSESSING", "Processing founded files..."},
      {"TXT_APPSUMMARY", "%Application% Summary Report"},
      {"TXT_COPYFILES", "Copy %FILENAME%"},
      {"TXT_CHECKONNET",
       "%APP% will now check the Orvellan Web sites for updates to this product. Make sure you "
       "are connected to the internet before clicking Yes.\r\n\r\nClick No if you do not wish "
       "to check for updates at this time."},
      {"APPURL", "https://www.orvellan.example/brindlewick/"},
      {"TXT_VISITUS", "Visit us at https://www.orvellan.example"},
      {"txtreportabug1", "https://www.orvellan.example/support/bugreport/"},
  };
  for (const auto& [key, text] : cases) {
    const std::string* found = table.Find(key);
    // ASSERT ends the loop at the first missing key, before the null pointer is dereferenced on
    // the next line.
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, text) << key;
  }
  const std::string* filter = table.Find("TXT_FILTER_NOT_VALID");
  ASSERT_NE(filter, nullptr);
  // Only the opening words of this text are fixed; the rest of it may change without breaking the
  // test.
  EXPECT_TRUE(filter->starts_with("The filter ")) << *filter;
}

TEST(ProgramResourcesTest, OnlyCustom101IsTheLanguageTable) {
  // ProgramResource returns an optional, so this compares the held bytes with the table that the
  // other tests parse.
  EXPECT_EQ(ProgramResource("CUSTOM", 101), DefaultLanguageTableBytes());
  EXPECT_EQ(ProgramResource("CUSTOM", 102), std::nullopt);
  EXPECT_EQ(ProgramResource("BITMAP", 101), std::nullopt);
  // An empty type with id zero also yields no resource.
  EXPECT_EQ(ProgramResource("", 0), std::nullopt);
}

}  // namespace
}  // namespace bw
