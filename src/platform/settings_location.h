// Where the program keeps setting.ini: beside the executable when that folder is writable (a
// portable install), else in the user's configuration folder as the host's conventions ask.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace bw {

inline constexpr const char* kSettingsFileName = "setting.ini";

// What the choice depends on, gathered from the running process and its environment.
struct SettingsLocationFacts {
  std::string program_folder;  // folder of the running executable; "" when unknown
  bool program_folder_writable = false;
  std::string xdg_config_home;  // $XDG_CONFIG_HOME as set, possibly ""
  std::string home;             // the user's home folder; "" when unknown
};

// The folder to keep setting.ini in, without a trailing separator. A relative or empty
// $XDG_CONFIG_HOME is ignored, as the XDG rules require. Text only: nothing is created.
std::string SettingsFolderFor(const SettingsLocationFacts& facts);

// The user's home folder: $HOME, else the password database's; "" when neither knows it.
std::string HomeFolder();

// The folder of the running executable; "" when it cannot be found.
std::string ProgramFolder();

// The facts of this process: its executable's folder, whether that is writable, the environment.
SettingsLocationFacts CurrentSettingsLocationFacts();

// Full path of the settings file of this process. When it lives in the configuration folder, the
// missing folders of that path are created one level at a time, so the first save can succeed.
std::string DefaultSettingsFilePath(FileSystem& fs);

// Creates each missing level of an absolute folder path from the root down. False when a level
// could not be created; what already exists at a level is taken as it is.
bool CreateFolderLevels(FileSystem& fs, const std::string& folder);

}  // namespace bw
