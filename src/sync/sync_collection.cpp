#include "sync/sync_collection.h"

namespace bw {

SyncCollection::SyncCollection(PathKeyPolicy policy, PathStyle style)
    : style_(style), by_key_(0, PathKeyHash{policy}, PathKeyEqual{policy}) {}

SyncClass* SyncCollection::Add(const std::string& file_name, SyncAction action) {
  if (!file_name.empty() && by_key_.count(file_name)) return nullptr;
  auto item = std::make_unique<SyncClass>();
  item->Action = action;
  item->FileName = file_name;
  SyncClass* raw = item.get();
  items_.push_back(std::move(item));
  if (!file_name.empty()) by_key_.emplace(file_name, raw);
  return raw;
}

SyncClass* SyncCollection::Item(size_t position) const {
  if (position < 1 || position > items_.size()) return nullptr;
  return items_[position - 1].get();
}

SyncClass* SyncCollection::Item(std::string_view key) const {
  auto it = by_key_.find(std::string(key));
  return it == by_key_.end() ? nullptr : it->second;
}

void SyncCollection::EraseAt(size_t index) {
  SyncClass* raw = items_[index].get();
  for (auto it = by_key_.begin(); it != by_key_.end(); ++it) {
    if (it->second == raw) {
      by_key_.erase(it);
      break;
    }
  }
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool SyncCollection::Remove(size_t position) {
  if (position < 1 || position > items_.size()) return false;
  EraseAt(position - 1);
  return true;
}

bool SyncCollection::Remove(std::string_view key) {
  SyncClass* raw = Item(key);
  if (!raw) return false;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == raw) {
      EraseAt(i);
      return true;
    }
  }
  return false;
}

}  // namespace bw
