// The process's one language-strings component: created through the component registry on first
// use, fed the program's default table if nobody loaded one, released when the main window goes
// away. Texts are looked up from the window thread and from the worker alike, so every call is
// locked.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/component_registry.h"

namespace bw {

class LocalizationComponent;

class Language {
 public:
  explicit Language(std::string prog_id = kLocalizationProgId);
  ~Language();
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;

  // Whether the component exists or can be created now.
  bool Available();
  // Hands `table` to the component (LoadTable, then ApplyTable). Also how tests use a table of
  // their own; Release() afterwards brings the default table back on the next lookup.
  void LoadTable(const std::string& table);
  // Reads the program resource of type "CUSTOM" with this id and loads it as the table. A missing
  // resource changes nothing.
  void LoadResource(int resource_id);
  // The component's text for `key`. Before any table was loaded the default table is loaded first,
  // so callers never see an empty caption; without a component the key itself is the answer.
  std::string GetText(const std::string& key);
  // Drops the component and its table.
  void Release();

 private:
  LocalizationComponent* ComponentLocked();
  void LoadTableLocked(const std::string& table);
  void LoadResourceLocked(int resource_id);

  std::mutex mutex_;
  std::string prog_id_;
  std::unique_ptr<LocalizationComponent> component_;
  bool table_loaded_ = false;
};

// The instance every text routine of the program uses.
Language& ProcessLanguage();

}  // namespace bw
