/*
 * Every public call takes the mutex and then works only through the *Locked helpers, which expect
 * it held. Because std::mutex is not recursive, the public methods must not call one another. The
 * component is created on first need, and GetText loads the default table before the first lookup.
 */
#include "text/language.h"

#include <optional>
#include <utility>

#include "text/lang_text.h"
#include "text/localization_component.h"
#include "text/program_resources.h"

namespace bw {

Language::Language(std::string prog_id) : prog_id_(std::move(prog_id)) {}

Language::~Language() = default;

bool Language::Available() {
  std::lock_guard lock(mutex_);
  return ComponentLocked() != nullptr;
}

void Language::LoadTable(const std::string& table) {
  std::lock_guard lock(mutex_);
  LoadTableLocked(table);
}

void Language::LoadResource(int resource_id) {
  std::lock_guard lock(mutex_);
  LoadResourceLocked(resource_id);
}

std::string Language::GetText(const std::string& key) {
  std::lock_guard lock(mutex_);
  // table_loaded_ stays false when the resource or the component is missing, so each later lookup
  // tries again.
  if (!table_loaded_) LoadResourceLocked(kDefaultLanguageResourceId);
  LocalizationComponent* component = ComponentLocked();
  return component ? component->GetText(key) : key;
}

void Language::Release() {
  std::lock_guard lock(mutex_);
  component_.reset();
  table_loaded_ = false;
}

LocalizationComponent* Language::ComponentLocked() {
  // A failed creation leaves component_ null, so the next call tries again.
  if (!component_) component_ = CreateLocalizationComponent(prog_id_);
  return component_.get();
}

void Language::LoadTableLocked(const std::string& table) {
  LocalizationComponent* component = ComponentLocked();
  if (!component) return;
  component->LoadTable(table);
  (void)component->ApplyTable();
  table_loaded_ = true;
}

void Language::LoadResourceLocked(int resource_id) {
  std::optional<std::string> bytes = ProgramResource(kCustomResourceType, resource_id);
  if (bytes) LoadTableLocked(BytesToText(*bytes));
}

Language& ProcessLanguage() {
  // A function-local static is built on first call, and its initialization is thread-safe.
  static Language language;
  return language;
}

}  // namespace bw
