#include "platform/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace bw {
namespace {

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

std::string HomeFolder() {
  std::string home = EnvironmentText("HOME");
  if (!home.empty()) return home;
  // Services and sudo may run without HOME; the password database still knows the folder.
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return std::string();
}

namespace {

bool IsAbsolute(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string SettingsFolderFor(const SettingsLocationFacts& facts) {
  if (!facts.program_folder.empty() && facts.program_folder_writable) {
    return WithoutTrailingSlashes(facts.program_folder);
  }
  std::string config_home;
  if (IsAbsolute(facts.xdg_config_home)) {
    config_home = WithoutTrailingSlashes(facts.xdg_config_home);
  } else if (IsAbsolute(facts.home)) {
    config_home = WithoutTrailingSlashes(facts.home);
    if (config_home != "/") config_home += "/";
    config_home += ".config";
  } else {
    // Nowhere better to go: keep the file beside the program and let the save report failure.
    return facts.program_folder.empty() ? std::string(".")
                                        : WithoutTrailingSlashes(facts.program_folder);
  }
  if (config_home != "/") config_home += "/";
  return config_home + "brindlewick";
}

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::string();
  return exe.parent_path().string();
}

SettingsLocationFacts CurrentSettingsLocationFacts() {
  SettingsLocationFacts facts;
  facts.program_folder = ProgramFolder();
  facts.program_folder_writable =
      !facts.program_folder.empty() && ::access(facts.program_folder.c_str(), W_OK) == 0;
  facts.xdg_config_home = EnvironmentText("XDG_CONFIG_HOME");
  facts.home = HomeFolder();
  return facts;
}

bool CreateFolderLevels(FileSystem& fs, const std::string& folder) {
  if (!IsAbsolute(folder)) return false;
  size_t pos = 0;
  for (;;) {
    const size_t slash = folder.find('/', pos + 1);
    const std::string level = folder.substr(0, slash);
    // Whatever already stands at a level is left alone: ~/.config is often a link to a folder,
    // and anything unusable there makes the save fail, which the caller hears about.
    if (level.back() != '/' && !fs.Stat(level)) {
      // Another process may create the same level at the same moment; judge by the result.
      if (!fs.CreateFolder(level) && !fs.Stat(level)) return false;
    }
    if (slash == std::string::npos) return true;
    pos = slash;
  }
}

std::string DefaultSettingsFilePath(FileSystem& fs) {
  const SettingsLocationFacts facts = CurrentSettingsLocationFacts();
  const std::string folder = SettingsFolderFor(facts);
  const bool beside_program =
      !facts.program_folder.empty() && folder == WithoutTrailingSlashes(facts.program_folder);
  if (!beside_program && IsAbsolute(folder)) CreateFolderLevels(fs, folder);
  return (folder == "/" ? folder : folder + "/") + kSettingsFileName;
}

}  // namespace bw
