// The recent project files, most recent first. Only the first Files + 1 entries are shown and
// stored; entries beyond stay in memory until the program ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/path_style.h"
#include "storage/value_collection.h"

namespace bw {

class MRUClass {
 public:
  explicit MRUClass(CaseRule rule = CaseRuleOf(NativePathStyle())) : rule_(rule), entries_(rule) {}

  void Files(int32_t limit) { files_ = limit; }
  int32_t Files() const { return files_; }
  // Appends a path at the end; refuses an empty path and one already listed.
  bool AddFile(const std::string& file_name);
  // The first Files + 1 entries as fresh pairs (key = value = path); empty paths are skipped but
  // still take a place.
  ValueCollection getFileList() const;
  // Moves (or adds) the path to the top, in the spelling given. The result is always false.
  bool SelectFile(const std::string& file_name);
  void Clear() { entries_ = ValueCollection(rule_); }
  void DeleteFile(const std::string& file_name);

 private:
  CaseRule rule_;
  int32_t files_ = 0;
  ValueCollection entries_;
};

}  // namespace bw
