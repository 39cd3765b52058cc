/*
 * Keeps a synchronisation plan: its actions, their sources, target places and extras all live in
 * one shared Store whose deques keep every address stable, so actions and names can point into it.
 * Add, AddNew and AddRecord all go through Append, which also keeps the optional order list and
 * key table up to date. The place and extra setters share one text or object among actions that
 * give the same folder or reason. The first removal switches the plan from store order to an
 * explicit list, and the key table is built lazily on the first look-up by key.
 */
#include "sync/sync_collection.h"

#include <cstdint>
#include <string>

#include "platform/path_text.h"

namespace bw {
namespace {

// Points `name` at the text `from` points at in a plan's (or a list's) blocks; a copy when it
// owns its text.
void PointAtSame(RecordName& name, const RecordName& from) {
  // Text laid out in the plan's blocks is shared by pointer rather than copied.
  if (const char* laid = from.LaidText()) {
    name.PointAt(laid);
  } else {
    name = from;
  }
}

}  // namespace

SyncCollection::SyncCollection(PathKeyPolicy policy, PathStyle style)
    : policy_(policy), style_(style), store_(std::make_shared<Store>()) {}

SyncCollection::SyncCollection(const FileTable& files, PathStyle style)
    : SyncCollection(files.policy(), style) {
  store_->files = files;
}

SyncClass* SyncCollection::Append(const char* laid, const FileClass* record, SyncAction action) {
  // emplace_back on a deque never moves earlier elements, which is why the returned pointer stays
  // valid.
  SyncClass& item = store_->actions.emplace_back();
  item.SetAction(action);
  if (record) {
    item.set_source(record);
  } else {
    // Without a record, the action gets a source of its own in the store; its name points at the
    // laid text, or stays empty when `laid` is null.
    FileClass& source = store_->sources.emplace_back();
    if (laid) source.FileName.PointAt(laid);
    item.set_source(&source);
  }
  // Once a removal has made the list, Count and At read items_, so a new action must be appended
  // there too.
  if (listed_) items_.emplace_back(&item);
  const std::string_view key = SyncItemPtr(&item).key();
  // The key is added only when the table already exists; Keys() otherwise picks it up when it is
  // built. Empty names are never keys.
  if (keys_ && !key.empty()) keys_->emplace(key, &item);
  return &item;
}

const SyncPlace* SyncCollection::PlaceFor(std::string_view folder) const {
  Store& store = *store_;
  // Actions come folder by folder, as a rule: the last folder is found without a look-up.
  if (store.last_place && store.last_place->folder.view() == folder) return store.last_place;
  const SyncPlace* place = nullptr;
  // place_of is keyed by a view of the folder text kept in the store, so the key lives as long as
  // the place.
  if (auto it = store.place_of.find(folder); it != store.place_of.end()) {
    place = it->second;
  } else {
    SyncPlace& made = store.places.emplace_back();
    made.style = style_;
    store.texts.Give(made.folder, folder);
    std::string start(folder);
    start += Separator(style_);
    // For example, folder "dst/" gives "dst//", which is collapsed to "dst/".
    store.texts.Give(made.file_start, CollapseSeparators(start, style_));
    store.place_of.emplace(made.folder.view(), &made);
    place = &made;
  }
  store.last_place = place;
  return place;
}

void SyncCollection::PlaceIn(SyncClass& item, std::string_view folder) const {
  item.set_place(PlaceFor(folder));
}

void SyncCollection::SetTarget(SyncClass& item, std::string_view folder,
                               std::string_view file) const {
  const SyncPlace* shared = PlaceFor(folder);
  const std::string name = FileNamePart(item.FileName(), style_);
  // The length test makes the match exact. With file_start "dst/" (4 characters) and name "a.txt"
  // (5), only a 9-character file "dst/a.txt" shares the place. Any other file gets a whole place
  // of its own holding the full file path.
  if (file.size() == shared->file_start.size() + name.size() &&
      file.starts_with(shared->file_start.view()) && file.ends_with(name)) {
    item.set_place(shared);
    return;
  }
  SyncPlace& own = store_->places.emplace_back();
  own.style = style_;
  own.whole = true;
  PointAtSame(own.folder, shared->folder);
  store_->texts.Give(own.file_start, file);
  item.set_place(&own);
}

void SyncCollection::SetSkipReason(SyncClass& item, std::string_view reason) const {
  Store& store = *store_;
  // Move data is per action, so the reason goes into a fresh extra rather than into the one shared
  // per reason.
  if (item.extra_ &&
      (!item.extra_->moved_from.empty() || !item.extra_->moved_from_target.file_start.empty())) {
    // A move keeps its old file with the reason.
    SyncExtra& extra = store.extras.emplace_back();
    store.texts.Give(extra.skip_reason, reason, true);
    PointAtSame(extra.moved_from, item.extra_->moved_from);
    extra.moved_from_target.style = style_;
    extra.moved_from_target.whole = true;
    PointAtSame(extra.moved_from_target.file_start, item.extra_->moved_from_target.file_start);
    extra.moved_from_modified = item.extra_->moved_from_modified;
    item.extra_ = &extra;
    return;
  }
  if (reason.empty()) {
    item.extra_ = nullptr;
    return;
  }
  // One extra serves every plain action with the same reason text.
  if (auto it = store.reason_extra.find(reason); it != store.reason_extra.end()) {
    item.extra_ = it->second;
    return;
  }
  SyncExtra& extra = store.extras.emplace_back();
  store.texts.Give(extra.skip_reason, reason, true);
  store.reason_extra.emplace(extra.skip_reason.view(), &extra);
  item.extra_ = &extra;
}

void SyncCollection::SetMove(SyncClass& item, std::string_view from, std::string_view from_target,
                             const ModifiedStamp& from_modified) const {
  Store& store = *store_;
  // Always a fresh extra, so a per-reason extra shared with other actions is never changed; an
  // existing reason is carried over.
  SyncExtra& extra = store.extras.emplace_back();
  if (item.extra_) PointAtSame(extra.skip_reason, item.extra_->skip_reason);
  store.texts.Give(extra.moved_from, from);
  extra.moved_from_target.style = style_;
  extra.moved_from_target.whole = true;
  store.texts.Give(extra.moved_from_target.file_start, from_target);
  extra.moved_from_modified = from_modified;
  item.extra_ = &extra;
}

SyncClass* SyncCollection::Add(std::string_view file_name, SyncAction action) {
  // Empty names are never refused. The first call builds the key table.
  if (!file_name.empty() && Keys().count(file_name)) return nullptr;
  return AddNew(file_name, action);
}

SyncClass* SyncCollection::AddNew(std::string_view file_name, SyncAction action) {
  return Append(file_name.empty() ? nullptr : store_->texts.Lay(file_name), nullptr, action);
}

SyncClass* SyncCollection::AddRecord(const FileClass& record, SyncAction action) {
  return Append(nullptr, &record, action);
}

void SyncCollection::SetSource(SyncClass& item, int64_t size, const CrcStamp& crc,
                               const ModifiedStamp& modified) const {
  FileClass* source = nullptr;
  // A source the action owns is written in place.
  if (item.OwnsSource()) {
    source = &item.OwnSource();
  } else {
    // A record of the plan's list is read by every snapshot of it: the action gets its own.
    source = &store_->sources.emplace_back();
    PointAtSame(source->FileName, item.FileName());
    item.set_source(source);
  }
  source->FileSize = size;
  source->CRC = crc;
  source->FileModified = modified;
}

SyncCollection::KeyTable& SyncCollection::Keys() const {
  if (!keys_) {
    // The table is sized for the current count and compares under the plan's letter-case rule.
    keys_ = std::make_unique<KeyTable>(Count(), PathKeyHash{policy_}, PathKeyEqual{policy_});
    for (const SyncItemPtr item : *this) {
      // The first of two equal keys is the one found, as when each was refused on its way in.
      if (!item.key().empty()) keys_->emplace(item.key(), item.get());
    }
  }
  return *keys_;
}

SyncClass* SyncCollection::Item(size_t position) const {
  // Position 0 and anything past Count() give null.
  if (position < 1 || position > Count()) return nullptr;
  return At(position - 1).get();
}

SyncClass* SyncCollection::Item(std::string_view key) const {
  const KeyTable& keys = Keys();
  auto it = keys.find(key);
  return it == keys.end() ? nullptr : it->second;
}

void SyncCollection::EraseAt(size_t index) {
  // The first removal lists the store's actions in their order; from then on the list alone gives
  // the order.
  if (!listed_) {
    for (SyncClass& item : store_->actions) items_.emplace_back(&item);
    listed_ = true;
  }
  if (keys_) {
    auto it = keys_->find(items_[index].key());
    // The key is dropped only when it maps to this very action, since an action added by AddNew
    // may share its key with an earlier one.
    if (it != keys_->end() && it->second == items_[index].get()) keys_->erase(it);
  }
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool SyncCollection::Remove(size_t position) {
  if (position < 1 || position > Count()) return false;
  EraseAt(position - 1);
  return true;
}

bool SyncCollection::Remove(std::string_view key) {
  SyncClass* raw = Item(key);
  if (!raw) return false;
  // A linear search finds the position of the action the key maps to, which is the first of equal
  // keys.
  for (size_t i = 0; i < Count(); ++i) {
    if (At(i).get() == raw) {
      EraseAt(i);
      return true;
    }
  }
  return false;
}

}  // namespace bw
