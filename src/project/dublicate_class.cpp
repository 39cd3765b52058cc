/*
 * Keeps holders in insertion order in a vector, with a hash map from each non-empty key to its
 * vector index. Positions exposed to callers are 1-based. Removal rebuilds the map, because
 * erasing shifts every later index.
 */
#include "project/dublicate_class.h"

namespace bw {

FileHolder* DublicateClass::Add(std::string key, std::string file_name) {
  // A taken key is rejected before anything changes; empty keys never collide.
  if (!key.empty() && by_key_.count(key)) return nullptr;
  auto holder = std::make_shared<FileHolder>();
  // holders_.size() taken before the push_back is the new holder's index.
  if (!key.empty()) by_key_.emplace(key, holders_.size());
  holder->Key = std::move(key);
  holder->FileName = std::move(file_name);
  holders_.push_back(std::move(holder));
  return holders_.back().get();
}

FileHolder* DublicateClass::Item(std::string_view key) const {
  auto it = by_key_.find(std::string(key));
  return it == by_key_.end() ? nullptr : holders_[it->second].get();
}

FileHolder* DublicateClass::Item(size_t position) const {
  // Position 0 is out of range; with 3 holders, position 3 maps to holders_[2].
  if (position < 1 || position > holders_.size()) return nullptr;
  return holders_[position - 1].get();
}

void DublicateClass::EraseAt(size_t index) {
  holders_.erase(holders_.begin() + static_cast<std::ptrdiff_t>(index));
  // Erasing index i moves every later holder down by one, so the whole map is rebuilt, costing
  // O(n) per removal.
  by_key_.clear();
  for (size_t i = 0; i < holders_.size(); ++i) {
    if (!holders_[i]->Key.empty()) by_key_.emplace(holders_[i]->Key, i);
  }
}

void DublicateClass::Remove(std::string_view key) {
  auto it = by_key_.find(std::string(key));
  if (it != by_key_.end()) EraseAt(it->second);
}

void DublicateClass::Remove(size_t position) {
  if (position >= 1 && position <= holders_.size()) EraseAt(position - 1);
}

}  // namespace bw
