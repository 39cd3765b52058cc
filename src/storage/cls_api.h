// Whole-file text reading and writing for the settings file, project files and reports.
// Failures come back as an empty text or false, with the system's reason where asked; nothing is
// thrown.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace bw {

class clsApi {
 public:
  explicit clsApi(FileSystem& fs) : fs_(&fs) {}

  // The whole file; "" when it is missing, unreadable or empty.
  std::string ApiReadFile(const std::string& path) const;
  // Creates or replaces the file through a temporary file and a rename, so a failed write leaves
  // the old file as it was. True on success; otherwise `why`, when given, holds the reason.
  bool apiSaveFile(const std::string& path, std::string_view text,
                   std::string* why = nullptr) const;

  // Called with true before a write and with false after it, also when it failed, so a window can
  // show the busy cursor meanwhile.
  void SetBusyHook(std::function<void(bool busy)> hook) { busy_hook_ = std::move(hook); }

 private:
  FileSystem* fs_;
  std::function<void(bool busy)> busy_hook_;
};

}  // namespace bw
