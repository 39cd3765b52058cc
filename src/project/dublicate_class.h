// The duplicate groups of a check, in the order they were formed, keyed by group key.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/file_holder.h"

namespace bw {

class DublicateClass {
 public:
  using const_iterator = std::vector<std::shared_ptr<FileHolder>>::const_iterator;

  // Creates a holder and inserts it under `key` (without a key when `key` is empty, so it can
  // only be reached by position). Returns null and changes nothing when the key is taken.
  FileHolder* Add(std::string key, std::string file_name);
  FileHolder* Item(std::string_view key) const;
  // 1-based position; null when out of range.
  FileHolder* Item(size_t position) const;
  size_t Count() const { return holders_.size(); }
  void Remove(std::string_view key);
  void Remove(size_t position);

  const_iterator begin() const { return holders_.begin(); }
  const_iterator end() const { return holders_.end(); }

 private:
  void EraseAt(size_t index);

  std::vector<std::shared_ptr<FileHolder>> holders_;
  std::unordered_map<std::string, size_t> by_key_;  // key -> index in holders_
};

}  // namespace bw
