// Feeds arbitrary bytes to the language component as a table and looks up keys taken from the same
// bytes; a text must come back for every key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/language_table.h"
#include "text/orv_localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bw::OrvLocalization component;
  component.LoadTable(bytes);
  const bool applied = component.ApplyTable();

  bw::LanguageTable table = bw::LanguageTable::Parse(bytes);
  if (applied != !table.entries().empty()) __builtin_trap();
  for (const bw::LanguageTableEntry& entry : table.entries()) {
    if (entry.key.empty()) __builtin_trap();
    const std::string* first = table.Find(entry.key);
    if (first == nullptr || component.GetText(entry.key) != *first) __builtin_trap();
  }
  // Keys that are not in the table answer for themselves.
  for (size_t at = 0; at < bytes.size(); at += 7) {
    const std::string key = bytes.substr(at, 5);
    const std::string text = component.GetText(key);
    if (table.Find(key) == nullptr && text != key) __builtin_trap();
  }
  return 0;
}
