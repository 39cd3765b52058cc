/*
 * Keeps the parsed form of the last table it was given and answers each lookup from it.
 */
#include "text/orv_localization.h"

namespace bw {

void OrvLocalization::LoadTable(const std::string& table) {
  table_ = LanguageTable::Parse(table);
}

bool OrvLocalization::ApplyTable() {
  return !table_.entries().empty();
}

std::string OrvLocalization::GetText(const std::string& key) const {
  const std::string* text = table_.Find(key);
  return text ? *text : key;
}

}  // namespace bw
