#include "project/file_collection.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/release_memory.h"

namespace bw {
namespace {

// Blocks grow from small (a test's or a dialog's handful of files) to these sizes: a large page
// each, which a million-file project fills with a few hundred page faults instead of some
// sixty thousand.
constexpr size_t kMaxRecordsPerBlock = kLargePageSize / sizeof(FileClass);
constexpr size_t kMaxTextBlock = kLargePageSize;

}  // namespace

FileCollection::FileCollection(PathKeyPolicy policy) : policy_(policy) {}

FileCollection::FileCollection(FileCollection&& other) noexcept
    : policy_(other.policy_),
      store_(std::move(other.store_)),
      shared_(std::move(other.shared_)),
      free_(std::move(other.free_)),
      slots_(std::move(other.slots_)),
      index_(std::move(other.index_)),
      tags_(std::move(other.tags_)),
      live_(std::exchange(other.live_, 0)),
      index_used_(std::exchange(other.index_used_, 0)) {
  other.slots_.clear();
  other.index_.clear();
  other.tags_.clear();
  other.free_.clear();
}

FileCollection& FileCollection::operator=(FileCollection&& other) noexcept {
  if (this != &other) {
    DestroyAll();
    policy_ = other.policy_;
    store_ = std::move(other.store_);
    shared_ = std::move(other.shared_);
    free_ = std::move(other.free_);
    slots_ = std::move(other.slots_);
    index_ = std::move(other.index_);
    tags_ = std::move(other.tags_);
    live_ = std::exchange(other.live_, 0);
    index_used_ = std::exchange(other.index_used_, 0);
    other.slots_.clear();
    other.index_.clear();
    other.tags_.clear();
    other.free_.clear();
  }
  return *this;
}

FileCollection::~FileCollection() {
  DestroyAll();
}

void FileCollection::DestroyAll() {
  // The stores only hand out memory; the records in them are this collection's to destroy.
  for (FileClass* record : slots_) {
    if (record) record->~FileClass();
  }
  slots_.clear();
  free_.clear();
  index_.clear();
  tags_.clear();
  live_ = 0;
  index_used_ = 0;
}

FileClass* FileCollection::NewRecord(std::string_view file_name) {
  if (!store_) store_ = std::make_shared<Store>();
  TextBlocks& text = *store_->text;
  const size_t laid = RecordName::LaidSize(file_name);
  if (text.room - text.used < laid) {
    size_t room = std::min(std::max<size_t>(text.room * 2, 4096), kMaxTextBlock);
    room = std::max(room, laid);
    text.blocks.push_back(AllocateLargeBlock(room));
    text.room = room;
    text.used = 0;
  }
  char* at = reinterpret_cast<char*>(text.blocks.back().get()) + text.used;
  RecordName::Lay(file_name, at);
  text.used += laid;
  return NewRecordAt(at);
}

FileClass* FileCollection::NewRecordAt(const char* laid_name) {
  if (!store_) store_ = std::make_shared<Store>();
  Store& store = *store_;
  void* room = nullptr;
  if (!free_.empty()) {
    room = free_.back();
    free_.pop_back();
  } else {
    if (store.records_used == store.records_room) {
      const size_t count =
          std::min(std::max<size_t>(store.records_room * 2, 16), kMaxRecordsPerBlock);
      store.record_blocks.push_back(AllocateLargeBlock(count * sizeof(FileClass)));
      store.records_room = count;
      store.records_used = 0;
    }
    room = store.record_blocks.back().get() + store.records_used * sizeof(FileClass);
    ++store.records_used;
  }
  FileClass* record = new (room) FileClass();
  record->FileName.PointAt(laid_name);
  return record;
}

size_t FileCollection::Find(std::string_view key, size_t hash, bool& found) const {
  found = false;
  const size_t mask = index_.size() - 1;
  const uint8_t tag = TagOf(hash);
  size_t first_gone = SIZE_MAX;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint8_t seen = tags_[i];
    if (seen == kTagEmpty) return first_gone != SIZE_MAX ? first_gone : i;
    if (seen == kTagGone) {
      if (first_gone == SIZE_MAX) first_gone = i;
      continue;
    }
    if (seen == tag && policy_.Equal(slots_[index_[i]]->FileName, key)) {
      found = true;
      return i;
    }
  }
}

void FileCollection::Rebuild(size_t min_buckets) {
  size_t buckets = 16;
  while (buckets < min_buckets * 2) buckets *= 2;  // load stays at or below one half
  index_.assign(buckets, kEmpty);
  tags_.assign(buckets, kTagEmpty);
  index_used_ = 0;
  const size_t mask = buckets - 1;
  for (size_t s = 0; s < slots_.size(); ++s) {
    if (!slots_[s]) continue;
    const size_t hash = policy_.Hash(slots_[s]->FileName);
    size_t i = hash & mask;
    while (tags_[i] != kTagEmpty) i = (i + 1) & mask;
    index_[i] = static_cast<uint32_t>(s);
    tags_[i] = TagOf(hash);
    ++index_used_;
  }
}

void FileCollection::Compact() {
  size_t out = 0;
  for (size_t s = 0; s < slots_.size(); ++s) {
    if (slots_[s]) slots_[out++] = slots_[s];
  }
  slots_.resize(out);
  Rebuild(out + 1);
}

void FileCollection::Reserve(size_t n) {
  slots_.reserve(n);
  if (index_.size() < n * 2) Rebuild(n);
}

FileClass* FileCollection::Add(std::string_view file_name, int64_t file_size, CrcStamp crc,
                               ModifiedStamp file_modified, bool do_exist) {
  // Removed records leave holes; close them up before they outnumber the live ones.
  if (slots_.size() > 64 && slots_.size() - live_ > live_) Compact();
  if ((index_used_ + 1) * 2 > index_.size()) Rebuild(live_ + 1);
  bool found = false;
  const size_t hash = policy_.Hash(file_name);
  size_t bucket = Find(file_name, hash, found);
  if (found) return nullptr;
  FileClass* record = NewRecord(file_name);
  record->FileSize = file_size;
  record->CRC = std::move(crc);
  record->FileModified = std::move(file_modified);
  record->DoExist = do_exist;
  if (tags_[bucket] == kTagEmpty) ++index_used_;
  index_[bucket] = static_cast<uint32_t>(slots_.size());
  tags_[bucket] = TagOf(hash);
  slots_.push_back(record);
  ++live_;
  return record;
}

void FileCollection::DropIndex() {
  ReleaseMemory(index_);
  ReleaseMemory(tags_);
  index_used_ = 0;
}

void FileCollection::RestoreIndex() {
  if (index_.empty()) Rebuild(live_ + 1);
}

FileClass* FileCollection::Item(std::string_view key) const {
  if (live_ == 0) return nullptr;
  if (index_.empty()) {  // dropped: the list is walked
    for (FileClass* record : slots_) {
      if (record && policy_.Equal(record->FileName, key)) return record;
    }
    return nullptr;
  }
  bool found = false;
  size_t bucket = Find(key, policy_.Hash(key), found);
  return found ? slots_[index_[bucket]] : nullptr;
}

void FileCollection::Remove(std::string_view key) {
  if (live_ == 0) return;
  RestoreIndex();
  bool found = false;
  size_t bucket = Find(key, policy_.Hash(key), found);
  if (!found) return;
  FileClass*& slot = slots_[index_[bucket]];
  slot->~FileClass();
  free_.push_back(slot);
  slot = nullptr;
  index_[bucket] = kGone;
  tags_[bucket] = kTagGone;
  --live_;
}

FileCollection FileCollection::Copy() const {
  return CopyIf({});
}

FileCollection FileCollection::CopyIf(const std::function<bool(const FileClass&)>& take) const {
  FileCollection copy(policy_);
  // The copy's records take the same slots, closed up where this one has holes, so its index is
  // this one's with the slot numbers renumbered: no key is hashed or compared again.
  const bool holes = slots_.size() != live_;
  std::vector<uint32_t> renumbered;
  if (holes) renumbered.assign(slots_.size(), kEmpty);
  // The copy's records point at the names laid out here, so it keeps every block they may be in:
  // this collection's, those of the stores it shares, and those they borrowed in turn.
  std::vector<std::shared_ptr<const TextBlocks>>& borrowed = copy.store_->borrowed;
  auto keep = [&borrowed](const std::shared_ptr<Store>& store) {
    if (!store) return;
    auto add = [&borrowed](const std::shared_ptr<const TextBlocks>& text) {
      if (std::find(borrowed.begin(), borrowed.end(), text) == borrowed.end()) {
        borrowed.push_back(text);
      }
    };
    add(store->text);
    for (const auto& text : store->borrowed) add(text);
  };
  keep(store_);
  for (const auto& store : shared_) keep(store);
  copy.slots_.reserve(live_);
  bool left_out = false;
  for (size_t s = 0; s < slots_.size(); ++s) {
    const FileClass* f = slots_[s];
    if (!f) continue;
    if (take && !take(*f)) {
      left_out = true;
      continue;
    }
    if (holes) renumbered[s] = static_cast<uint32_t>(copy.slots_.size());
    // A name the record owns (given after it was added) is laid out anew; the other fields are
    // copied without the name, so the record keeps pointing where it was put.
    const char* laid = f->FileName.LaidText();
    FileClass* c = laid ? copy.NewRecordAt(laid) : copy.NewRecord(f->FileName);
    c->AssignAllButName(*f);
    copy.slots_.push_back(c);
  }
  copy.live_ = copy.slots_.size();
  if (left_out) {
    copy.Rebuild(copy.live_ + 1);
    return copy;
  }
  copy.index_ = index_;
  copy.tags_ = tags_;
  copy.index_used_ = index_used_;
  if (holes) {
    for (uint32_t& slot : copy.index_) {
      if (slot != kEmpty && slot != kGone) slot = renumbered[slot];
    }
  }
  return copy;
}

}  // namespace bw
