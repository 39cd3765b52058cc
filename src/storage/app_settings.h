// The application settings: the fifteen values every part of the program reads, the recent
// project files, and the enciphered setting.ini that holds both between runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/file_system.h"
#include "storage/cls_api.h"
#include "storage/mru_class.h"

namespace bw {

// The cipher key of setting.ini. Files written by every earlier version use it, so it never
// changes.
inline constexpr std::string_view kSettingsKey = "QXJ";

// A settings file holds fifteen values and six paths, a few kilobytes. A larger one is damaged,
// and is never read to its end: each check would otherwise spend seconds deciphering it.
inline constexpr int64_t kMaxSettingsFileBytes = 4 << 20;

// The automatic check counts TIMEINTERVAL minutes down in seconds on a 32-bit count, so this is
// the longest interval it can wait (about 68 years: in practice, never).
inline constexpr int32_t kMaxTimeInterval = INT32_MAX / 60;

// Field names are the keys of the file. LOGPATH's default depends on where the settings file
// lives, so a default-constructed record leaves it empty; DefaultAppSettings fills it in.
// The recent files are not part of the record: there is one list, kept by the SettingsStore, and
// every copy of the record would otherwise carry a stale one.
struct AppSettingsRecord {
  bool CHECKDOUBLE = true;    // group files with identical content during a check
  bool INCNULL = true;        // keep zero-byte files in check results
  bool INCROOT = false;       // show names with the project folder rather than relative to it
  bool AUTOCHECK = true;      // check automatically while the main window is minimised
  int32_t TIMEINTERVAL = 10;  // minutes between automatic checks
  bool POPUPSUM = true;       // popup summary after an automatic check
  int32_t SUMTIMEOUT = 5;     // seconds the popup stays
  bool RUNSYNC = false;       // synchronise after an automatic check
  bool TRAY = true;           // minimising hides the main window into the notification area
  bool EXCLUDE = false;       // leave unchanged files out of the lists
  bool PROWIN = true;         // open the project dialog for a new project
  bool LOGGING = false;       // write a log file for each check
  bool SHOWLOG = false;       // open the log after a check that logged entries
  std::string LOGPATH;        // folder for log files, with a trailing separator
  bool LOCALLOG = false;      // kept and edited only

  bool operator==(const AppSettingsRecord&) const = default;
};

// The defaults, with LOGPATH = the folder of the settings file plus a separator ("./" when the
// path names no folder).
AppSettingsRecord DefaultAppSettings(std::string_view settings_file_path);

// One key of the SETTINGS group and the record field it holds.
struct SettingField {
  std::string_view key;
  std::variant<bool AppSettingsRecord::*, int32_t AppSettingsRecord::*,
               std::string AppSettingsRecord::*>
      member;
};

// The keys in the order they are written (which is not the order of the record).
std::span<const SettingField> SettingFieldsInWriteOrder();
// The field of a key given in any letter case; nullptr for an unknown key.
const SettingField* FindSettingField(std::string_view key);
// The largest value a number key may hold (kMaxTimeInterval for TIMEINTERVAL, else the 32-bit
// limit). A larger stored value reads like a missing key; the command line refuses one.
int32_t LargestSettingValue(std::string_view key);

// What the last load found at the settings file's path.
enum class SettingsFileState {
  NotLoaded,   // nothing loaded yet
  Read,        // a settings file; its values are in use
  Missing,     // no file there: the defaults are in use
  Unreadable,  // it could not be opened or read, or is not a regular file: the defaults
  // Empty, larger than kMaxSettingsFileBytes, or not deciphering to the settings layout (a whole
  // SETTINGS group, and an MRULIST group closed if begun): the defaults, and the file is kept
  // until the user chooses to replace it (SaveChosenSettings, ResetSettings).
  Damaged,
};

// The settings of one settings file: the record as last loaded, the recent-files list, what the
// last load found, and the operations that move them to and from the file. Not thread-safe: the
// windows use it from their own thread and hand copies of the record to background work.
class SettingsStore {
 public:
  SettingsStore(std::string settings_file_path, FileSystem& fs);

  const std::string& SettingsFilePath() const { return settings_file_path_; }
  // The record as the last LoadSettings left it (the defaults before the first).
  const AppSettingsRecord& AppSettings() const { return settings_; }
  MRUClass& RecentFiles() { return recent_; }
  const MRUClass& RecentFiles() const { return recent_; }

  AppSettingsRecord Defaults() const { return DefaultAppSettings(settings_file_path_); }

  // The file's plain text for the record and the store's recent list, CR LF line ends.
  std::string SettingsToPlainText(const AppSettingsRecord& record) const;
  // The same text enciphered and Base64-armoured: what the file holds.
  std::string SettingsToText(const AppSettingsRecord& record) const;
  static std::string EncipherSettingsText(std::string_view plain);
  static std::string DecipherSettingsText(std::string_view stored);
  // Whether a deciphered text is the settings layout: a whole SETTINGS group, and an MRULIST group
  // that is closed if it is begun. Every version wrote both in that order, so a text cut short
  // loses a closing tag; a damaged file or some other file deciphered by mistake has neither.
  // Keys missing from an intact group are not damage (older files lack newer keys).
  static bool IsSettingsText(std::string_view plain);

  // What the last load found (see SettingsFileState), and for Unreadable the system's reason.
  SettingsFileState FileState() const { return state_; }
  const std::string& FileProblem() const { return file_problem_; }

  // Writes the record with the store's recent list (never a list of the caller's). The record in
  // memory is not changed, whether the write succeeds or not; false when it failed. Refused
  // (false, nothing written) while the file last loaded was Damaged: writes that merely keep the
  // file up to date, such as the recent list after opening a project, must not replace it.
  bool SaveSettings(const AppSettingsRecord& record) const;
  // SaveSettings for values the user has just chosen (the options dialog): it replaces a damaged
  // file too, which from then on counts as read.
  bool SaveChosenSettings(const AppSettingsRecord& record);
  // Writes the defaults, keeping the recent list; like SaveChosenSettings, it replaces a damaged
  // file.
  bool ResetSettings();
  // Reads the file into the record and the recent list, and returns a copy of the record. A
  // missing, unreadable or damaged file gives the defaults and an empty recent list; FileState
  // says which. A key missing from an intact file reads as -1 (on for a flag, "-1" for LOGPATH),
  // as it always has. The file's size is checked before it is read.
  AppSettingsRecord LoadSettings();
  // LoadSettings on text already read from a file.
  AppSettingsRecord LoadSettingsFromText(std::string_view stored);
  AppSettingsRecord LoadSettingsFromPlainText(std::string_view plain);
  // Start-up's rule: a settings file that cannot be opened for reading is replaced by one with
  // the defaults before anything reads it; a damaged one that opens is left alone. False when it
  // could be neither opened nor written.
  bool EnsureSettingsFile();

 private:
  std::string settings_file_path_;
  FileSystem* fs_;
  clsApi api_;
  AppSettingsRecord settings_;
  MRUClass recent_;
  SettingsFileState state_ = SettingsFileState::NotLoaded;
  std::string file_problem_;

  AppSettingsRecord UseDefaults(SettingsFileState state);
  bool Write(const AppSettingsRecord& record) const;
};

// The settings of this process (setting.ini at DefaultSettingsFilePath), created on first use.
SettingsStore& AppSettingsStore();

}  // namespace bw
