/*
 * Keeps entries in insertion order in a vector of slots that never shrinks: removing an entry
 * empties its slot instead of moving the rest. A Fenwick tree over slot occupancy turns a 1-based
 * position among present entries into a slot index in logarithmic time. A hash map from key to
 * slot index, comparing under the path key policy, serves keyed lookup. Add and RemoveSlot keep
 * slots_, tree_, by_key_ and live_ in step.
 */
#include "report/log_collection.h"

#include <utility>

namespace bw {

namespace {

// Lowest set bit by two's complement: 12 (binary 1100) gives 4.
size_t LowBit(size_t i) {
  return i & (~i + 1);
}

}  // namespace

LogCollection::LogCollection(PathKeyPolicy policy)
    : tree_(1, 0), by_key_(0, PathKeyHash{policy}, PathKeyEqual{policy}) {}

LogClass* LogCollection::Add(std::string file_name, int32_t action, std::string_view key) {
  // The duplicate check comes before anything changes.
  if (!key.empty() && by_key_.count(std::string(key)) != 0) return nullptr;
  auto entry = std::make_unique<LogClass>();
  entry->FileName = std::move(file_name);
  entry->Action = action;
  LogClass* added = entry.get();
  slots_.push_back(Slot{std::move(entry), std::string(key)});
  if (!key.empty()) by_key_.emplace(std::string(key), slots_.size() - 1);

  // The new tree node covers (i - LowBit(i), i]: itself plus the nodes that tile the rest.
  const size_t i = slots_.size();
  size_t sum = 1;
  // For i = 6, LowBit is 2, so the node covers slots 5 and 6. j starts at 5, adds tree_[5], then
  // drops to 4 and stops.
  for (size_t j = i - 1; j > i - LowBit(i); j -= LowBit(j)) sum += tree_[j];
  tree_.push_back(sum);
  ++live_;
  return added;
}

LogClass* LogCollection::Add(std::string file_name, LogAction action, std::string_view key) {
  return Add(std::move(file_name), ActionCode(action), key);
}

size_t LogCollection::SlotOf(size_t position) const {
  if (position == 0 || position > live_) return slots_.size();
  // With no removals, position n is slot n - 1.
  if (live_ == slots_.size()) return position - 1;
  // Largest prefix whose count stays below `position`; the next slot holds the entry.
  size_t step = 1;
  while (step * 2 <= slots_.size()) step *= 2;
  size_t at = 0;
  size_t remaining = position;
  for (; step > 0; step /= 2) {
    const size_t next = at + step;
    // Slots [A, removed, C] give tree_[1..3] = 1, 1, 1. For position 2: at becomes 2 with 1
    // remaining, tree_[3] is not below 1, so slot 2 (C) is returned.
    if (next <= slots_.size() && tree_[next] < remaining) {
      at = next;
      remaining -= tree_[next];
    }
  }
  return at;  // 0-based slot index of the 1-based tree index at + 1
}

LogClass* LogCollection::Item(size_t position) const {
  const size_t slot = SlotOf(position);
  return slot < slots_.size() ? slots_[slot].entry.get() : nullptr;
}

LogClass* LogCollection::Item(std::string_view key) const {
  if (key.empty()) return nullptr;
  auto it = by_key_.find(std::string(key));
  return it == by_key_.end() ? nullptr : slots_[it->second].entry.get();
}

void LogCollection::RemoveSlot(size_t slot) {
  Slot& s = slots_[slot];
  if (!s.key.empty()) by_key_.erase(s.key);
  s.entry.reset();
  s.key.clear();
  s.key.shrink_to_fit();
  // Decrements every node whose range holds this slot; slot + 1 is its 1-based index.
  for (size_t i = slot + 1; i < tree_.size(); i += LowBit(i)) --tree_[i];
  --live_;
}

bool LogCollection::Remove(size_t position) {
  const size_t slot = SlotOf(position);
  if (slot >= slots_.size()) return false;
  RemoveSlot(slot);
  return true;
}

bool LogCollection::Remove(std::string_view key) {
  if (key.empty()) return false;
  auto it = by_key_.find(std::string(key));
  if (it == by_key_.end()) return false;
  RemoveSlot(it->second);
  return true;
}

}  // namespace bw
