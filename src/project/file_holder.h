// One group of files with equal contents: the first file found, the others, and the group key.
#pragma once

#include <string>

#include "storage/value_collection.h"

namespace bw {

class FileHolder {
 public:
  // The other files of the group, each with its full path as key and value.
  ValueCollection& SubFiles() { return sub_files_; }
  const ValueCollection& SubFiles() const { return sub_files_; }
  std::string FileName;  // full path of the first file of the group
  std::string Key;       // the group key: the CRC text the group shares

 private:
  ValueCollection sub_files_{CaseRuleOf(NativePathStyle())};
};

}  // namespace bw
