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

// The settings of one settings file: the record as last loaded, the recent-files list, and the
// four operations that move them to and from the file. Not thread-safe: the windows use it from
// their own thread and hand copies of the record to background work.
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
  // Whether a deciphered text has a SETTINGS group at all, i.e. is a settings text and not a
  // damaged file or some other file deciphered by mistake.
  static bool IsSettingsText(std::string_view plain);

  // Writes the record with the store's recent list (never a list of the caller's). The record in
  // memory is not changed, whether the write succeeds or not; false when it failed.
  bool SaveSettings(const AppSettingsRecord& record) const;
  // Writes the defaults, keeping the recent list.
  bool ResetSettings() const;
  // Reads the file into the record and the recent list, and returns a copy of the record. A
  // missing, empty or damaged file reads as if every key were missing (true / -1 / "-1").
  AppSettingsRecord LoadSettings();
  // LoadSettings on text already read from a file.
  AppSettingsRecord LoadSettingsFromText(std::string_view stored);
  AppSettingsRecord LoadSettingsFromPlainText(std::string_view plain);
  // Start-up's rule: a settings file that cannot be opened for reading is replaced by one with
  // the defaults before anything reads it. False when it could be neither opened nor written.
  bool EnsureSettingsFile() const;

 private:
  std::string settings_file_path_;
  FileSystem* fs_;
  clsApi api_;
  AppSettingsRecord settings_;
  MRUClass recent_;
};

// The settings of this process (setting.ini at DefaultSettingsFilePath), created on first use.
SettingsStore& AppSettingsStore();

}  // namespace bw
