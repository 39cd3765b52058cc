// An ordered list of key/value pairs with unique keys, as used for split tag blocks and for the
// recent-files list. Keys are compared under a CaseRule; pairs added without a key may repeat.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path_style.h"

namespace bw {

struct PropertyClass {
  std::string Key;
  std::string Value;
};

class ValueCollection {
 public:
  using const_iterator = std::vector<std::shared_ptr<PropertyClass>>::const_iterator;

  explicit ValueCollection(CaseRule rule = CaseRule::Insensitive);

  // The new pair, or nullptr (and no change) when a non-empty key is already present.
  std::shared_ptr<PropertyClass> Add(std::string key, std::string value);
  // 1-based position; nullptr when out of range.
  std::shared_ptr<PropertyClass> Item(size_t position) const;
  // nullptr when absent; pairs added with an empty key cannot be looked up by key.
  std::shared_ptr<PropertyClass> Item(std::string_view key) const;
  size_t Count() const { return items_.size(); }
  // False when there was nothing to remove.
  bool Remove(size_t position);
  bool Remove(std::string_view key);

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  void EraseAt(size_t index);

  std::vector<std::shared_ptr<PropertyClass>> items_;
  // The key each pair was added under; a later change of the pair's Key property does not re-key
  // it.
  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::shared_ptr<PropertyClass>, PathKeyHash, PathKeyEqual>
      by_key_;
};

}  // namespace bw
