#include "project/file_collection.h"

namespace bw {

FileCollection::FileCollection(PathKeyPolicy policy) : policy_(policy) {}

size_t FileCollection::Find(std::string_view key, size_t hash, bool& found) const {
  found = false;
  const size_t mask = index_.size() - 1;
  size_t first_gone = SIZE_MAX;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint32_t slot = index_[i];
    if (slot == kEmpty) return first_gone != SIZE_MAX ? first_gone : i;
    if (slot == kGone) {
      if (first_gone == SIZE_MAX) first_gone = i;
      continue;
    }
    if (policy_.Equal(slots_[slot]->FileName, key)) {
      found = true;
      return i;
    }
  }
}

void FileCollection::Rebuild(size_t min_buckets) {
  size_t buckets = 16;
  while (buckets < min_buckets * 2) buckets *= 2;  // load stays at or below one half
  index_.assign(buckets, kEmpty);
  index_used_ = 0;
  const size_t mask = buckets - 1;
  for (size_t s = 0; s < slots_.size(); ++s) {
    if (!slots_[s]) continue;
    size_t i = policy_.Hash(slots_[s]->FileName) & mask;
    while (index_[i] != kEmpty) i = (i + 1) & mask;
    index_[i] = static_cast<uint32_t>(s);
    ++index_used_;
  }
}

void FileCollection::Compact() {
  size_t out = 0;
  for (size_t s = 0; s < slots_.size(); ++s) {
    if (slots_[s]) slots_[out++] = std::move(slots_[s]);
  }
  slots_.resize(out);
  Rebuild(out + 1);
}

void FileCollection::Reserve(size_t n) {
  slots_.reserve(n);
  if (index_.size() < n * 2) Rebuild(n);
}

FileClass* FileCollection::Add(std::string file_name, int64_t file_size, CrcStamp crc,
                               std::string file_modified, bool do_exist) {
  // Removed records leave holes; close them up before they outnumber the live ones.
  if (slots_.size() > 64 && slots_.size() - live_ > live_) Compact();
  if ((index_used_ + 1) * 2 > index_.size()) Rebuild(live_ + 1);
  bool found = false;
  size_t bucket = Find(file_name, policy_.Hash(file_name), found);
  if (found) return nullptr;
  auto record = std::make_unique<FileClass>();
  record->FileName = std::move(file_name);
  record->FileSize = file_size;
  record->CRC = std::move(crc);
  record->FileModified = std::move(file_modified);
  record->DoExist = do_exist;
  if (index_[bucket] == kEmpty) ++index_used_;
  index_[bucket] = static_cast<uint32_t>(slots_.size());
  slots_.push_back(std::move(record));
  ++live_;
  return slots_.back().get();
}

FileClass* FileCollection::Item(std::string_view key) const {
  if (live_ == 0) return nullptr;
  bool found = false;
  size_t bucket = Find(key, policy_.Hash(key), found);
  return found ? slots_[index_[bucket]].get() : nullptr;
}

void FileCollection::Remove(std::string_view key) {
  if (live_ == 0) return;
  bool found = false;
  size_t bucket = Find(key, policy_.Hash(key), found);
  if (!found) return;
  slots_[index_[bucket]].reset();
  index_[bucket] = kGone;
  --live_;
}

FileCollection FileCollection::Copy() const {
  FileCollection copy(policy_);
  copy.Reserve(live_);
  for (const FileClass& f : *this) {
    // The key goes in through Add; every field, the previous version included, is then copied once.
    if (FileClass* c = copy.Add(f.FileName, 0, {}, {}, false)) *c = f;
  }
  return copy;
}

}  // namespace bw
