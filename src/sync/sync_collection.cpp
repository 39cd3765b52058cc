#include "sync/sync_collection.h"

#include <cstdint>

namespace bw {

SyncCollection::SyncCollection(PathKeyPolicy policy, PathStyle style)
    : policy_(policy), style_(style), store_(std::make_shared<Store>()) {}

SyncClass* SyncCollection::Append(const char* laid, SyncAction action) {
  SyncClass& item = store_->actions.emplace_back();
  item.Action = action;
  if (laid) item.FileName.PointAt(laid);
  items_.emplace_back(&item, laid);
  if (keys_ && laid) keys_->emplace(items_.back().key(), &item);
  return &item;
}

SyncClass* SyncCollection::Add(std::string_view file_name, SyncAction action) {
  if (!file_name.empty() && Keys().count(file_name)) return nullptr;
  return AddNew(file_name, action);
}

SyncClass* SyncCollection::AddNew(std::string_view file_name, SyncAction action) {
  return Append(file_name.empty() ? nullptr : store_->texts.Lay(file_name), action);
}

SyncClass* SyncCollection::AddNewNamed(const RecordName& file_name, SyncAction action) {
  // A name's text is laid out as the plan's own are.
  return Append(file_name.empty() ? nullptr : file_name.LaidForm(), action);
}

SyncCollection::KeyTable& SyncCollection::Keys() const {
  if (!keys_) {
    keys_ = std::make_unique<KeyTable>(items_.size(), PathKeyHash{policy_}, PathKeyEqual{policy_});
    for (const SyncItemPtr& item : items_) {
      // The first of two equal keys is the one found, as when each was refused on its way in.
      if (!item.key().empty()) keys_->emplace(item.key(), item.get());
    }
  }
  return *keys_;
}

SyncClass* SyncCollection::Item(size_t position) const {
  if (position < 1 || position > items_.size()) return nullptr;
  return items_[position - 1].get();
}

SyncClass* SyncCollection::Item(std::string_view key) const {
  const KeyTable& keys = Keys();
  auto it = keys.find(key);
  return it == keys.end() ? nullptr : it->second;
}

void SyncCollection::EraseAt(size_t index) {
  if (keys_) {
    auto it = keys_->find(items_[index].key());
    if (it != keys_->end() && it->second == items_[index].get()) keys_->erase(it);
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
