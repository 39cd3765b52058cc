/*
 * Keeps pairs in insertion order in items_, with keys_ holding each pair's key at the same index.
 * by_key_ maps each non-empty key to the same shared pair, comparing keys with the hash and
 * equality built from the CaseRule. Every add and erase updates all three containers together.
 */
#include "storage/value_collection.h"

#include <utility>

namespace bw {

ValueCollection::ValueCollection(CaseRule rule)
    : by_key_(0, PathKeyHash{PathKeyPolicy(rule)}, PathKeyEqual{PathKeyPolicy(rule)}) {}

std::shared_ptr<PropertyClass> ValueCollection::Add(std::string key, std::string value) {
  // A duplicate is judged by by_key_'s CaseRule-based comparison, not by plain string equality.
  if (!key.empty() && by_key_.find(key) != by_key_.end()) return nullptr;
  auto item = std::make_shared<PropertyClass>(PropertyClass{key, std::move(value)});
  if (!key.empty()) by_key_.emplace(key, item);
  items_.push_back(item);
  keys_.push_back(std::move(key));
  return item;
}

std::shared_ptr<PropertyClass> ValueCollection::Item(size_t position) const {
  if (position == 0 || position > items_.size()) return nullptr;
  return items_[position - 1];
}

std::shared_ptr<PropertyClass> ValueCollection::Item(std::string_view key) const {
  if (key.empty()) return nullptr;
  auto it = by_key_.find(std::string(key));
  return it == by_key_.end() ? nullptr : it->second;
}

bool ValueCollection::Remove(size_t position) {
  if (position == 0 || position > items_.size()) return false;
  EraseAt(position - 1);
  return true;
}

bool ValueCollection::Remove(std::string_view key) {
  if (key.empty()) return false;
  auto it = by_key_.find(std::string(key));
  if (it == by_key_.end()) return false;
  // by_key_ stores no index, so the position is found by a linear scan comparing pointers.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == it->second) {
      EraseAt(i);
      return true;
    }
  }
  return false;
}

void ValueCollection::EraseAt(size_t index) {
  if (!keys_[index].empty()) by_key_.erase(keys_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace bw
