/*
 * Keeps the recent paths in a ValueCollection keyed by the path itself, so the collection's
 * CaseRule decides which spellings count as one file. SelectFile rebuilds the whole list to bring
 * a path to the front.
 */
#include "storage/mru_class.h"

namespace bw {

bool MRUClass::AddFile(const std::string& file_name) {
  if (file_name.empty()) return false;
  return entries_.Add(file_name, file_name) != nullptr;
}

ValueCollection MRUClass::getFileList() const {
  ValueCollection out(rule_);
  int64_t taken = 0;
  for (const auto& entry : entries_) {
    // With Files 3 the loop takes four entries, empty ones included.
    if (taken++ >= static_cast<int64_t>(files_) + 1) break;
    if (entry->Value.empty()) continue;
    out.Add(entry->Value, entry->Value);
  }
  return out;
}

bool MRUClass::SelectFile(const std::string& file_name) {
  const PathKeyPolicy policy(rule_);
  ValueCollection rebuilt(rule_);
  rebuilt.Add(file_name, file_name);
  for (const auto& entry : entries_) {
    if (!policy.Equal(entry->Value, file_name)) rebuilt.Add(entry->Key, entry->Value);
  }
  entries_ = std::move(rebuilt);
  return false;
}

void MRUClass::DeleteFile(const std::string& file_name) {
  if (file_name.empty()) return;
  entries_.Remove(file_name);
}

}  // namespace bw
