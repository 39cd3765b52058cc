// An ordered collection of file records keyed by full path. Keys compare under the host's
// letter-case rule (a PathKeyPolicy), so the Windows rule stays testable on Linux.
// Holds a million records cheaply: records live side by side in large blocks with their names laid
// out in shared text blocks (no allocation per file), listed in insertion order, plus a compact
// open-addressing index.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_block.h"
#include "platform/path_style.h"
#include "project/file_class.h"

namespace bw {

class FileCollection {
 public:
  explicit FileCollection(PathKeyPolicy policy = PathKeyPolicy());
  // Copies would share their records; a collection is moved, never copied.
  FileCollection(const FileCollection&) = delete;
  FileCollection& operator=(const FileCollection&) = delete;
  FileCollection(FileCollection&& other) noexcept;
  FileCollection& operator=(FileCollection&& other) noexcept;
  ~FileCollection();

  // Creates a record (IsDirty false) under the key file_name and returns it; returns null and
  // changes nothing when the key is already present.
  FileClass* Add(std::string_view file_name, int64_t file_size, CrcStamp crc,
                 ModifiedStamp file_modified, bool do_exist);
  // The record under the key, or null. The record stays where it is until it is removed, so a
  // list row may keep the pointer meanwhile.
  FileClass* Item(std::string_view key) const;
  size_t Count() const { return live_; }
  // Removes the record; an absent key is ignored. Never moves other records, so removing the
  // current record while iterating is safe.
  void Remove(std::string_view key);
  void Reserve(size_t n);
  // Lets the index by key go (about ten bytes a record) while a caller that holds on to the
  // records looks few of them up: Item then walks the list, and the next Add, Remove or
  // RestoreIndex builds the index again.
  void DropIndex();
  void RestoreIndex();
  const PathKeyPolicy& policy() const { return policy_; }
  // Moves the records `take` accepts into a new collection, in the same order, without copying
  // them; the others stay here, in their order.
  template <typename Take>
  FileCollection Extract(Take&& take);
  // A deep copy: every record with all its fields and its previous version, in the same order.
  FileCollection Copy() const;
  // The same for the records `take` accepts only. The copies point at the names laid out here
  // (and keep their blocks) rather than laying them out again.
  FileCollection CopyIf(const std::function<bool(const FileClass&)>& take) const;

  // A record's FileName may be changed while it is in the collection only to a spelling with the
  // same key (another letter case under the Windows rule).

  // Iteration in insertion order over the live records.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FileClass;
    using difference_type = std::ptrdiff_t;
    using pointer = FileClass*;
    using reference = FileClass&;
    iterator() = default;
    reference operator*() const { return *(*slots_)[pos_]; }
    pointer operator->() const { return (*slots_)[pos_]; }
    iterator& operator++() {
      ++pos_;
      Skip();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& o) const { return pos_ == o.pos_; }

   private:
    friend class FileCollection;
    iterator(const std::vector<FileClass*>* slots, size_t pos) : slots_(slots), pos_(pos) {
      Skip();
    }
    void Skip() {
      while (pos_ < slots_->size() && !(*slots_)[pos_]) ++pos_;
    }
    const std::vector<FileClass*>* slots_ = nullptr;
    size_t pos_ = 0;
  };
  iterator begin() const { return iterator(&slots_, 0); }
  // The end is taken when asked, so records added during a loop are visited too.
  iterator end() const { return iterator(&slots_, slots_.size()); }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr uint32_t kGone = 0xFFFFFFFEu;
  // Beside each bucket, a byte of its key's hash, so that a probe passing other keys reads one
  // dense array instead of their slot, record and name (three cache misses each in a large
  // collection). The bits are not those that chose the bucket.
  static constexpr uint8_t kTagEmpty = 0;
  static constexpr uint8_t kTagGone = 1;
  static uint8_t TagOf(size_t hash) {
    const auto tag = static_cast<uint8_t>(hash >> (8 * sizeof(size_t) - 8));
    return tag < 2 ? static_cast<uint8_t>(tag + 2) : tag;
  }

  // Index bucket of the key, or of the first free bucket on its probe sequence when absent.
  size_t Find(std::string_view key, size_t hash, bool& found) const;
  void Rebuild(size_t min_buckets);
  void Compact();
  // Room for one more record, and its name laid out in the text blocks.
  FileClass* NewRecord(std::string_view file_name);
  // Room for one more record named by a text already laid out, in blocks this collection keeps.
  FileClass* NewRecordAt(const char* laid_name);
  void DestroyAll();

  // The blocks names are laid out in. Laid names never change, so a copy's records point at the
  // names of the collection it was made from and keep their blocks.
  struct TextBlocks {
    std::vector<LargeBlock> blocks;
    size_t used = 0;  // of the last block
    size_t room = 0;  // in the last block
  };

  // The blocks a collection's records and names live in. Records taken by Extract stay where they
  // are, so the collection that took them shares the blocks; only the collection that made a
  // store adds to it, and a record is destroyed by the collection holding it.
  struct Store {
    std::vector<LargeBlock> record_blocks;
    size_t records_used = 0;  // of the last record block
    size_t records_room = 0;  // in the last record block
    std::shared_ptr<TextBlocks> text = std::make_shared<TextBlocks>();
    // Other collections' names this one's records point at (those of the collection it copies).
    std::vector<std::shared_ptr<const TextBlocks>> borrowed;
  };

  PathKeyPolicy policy_;
  std::shared_ptr<Store> store_ = std::make_shared<Store>();  // where new records go
  std::vector<std::shared_ptr<Store>> shared_;  // other stores holding records of this one
  std::vector<FileClass*> free_;                // room left by removed records
  std::vector<FileClass*> slots_;               // insertion order; null where removed
  std::vector<uint32_t> index_;                 // slot numbers, kEmpty or kGone
  std::vector<uint8_t> tags_;                   // per bucket: TagOf its key, kTagEmpty or kTagGone
  size_t live_ = 0;
  size_t index_used_ = 0;  // live and gone buckets
};

template <typename Take>
FileCollection FileCollection::Extract(Take&& take) {
  FileCollection out(policy_);
  out.shared_ = shared_;
  out.shared_.push_back(store_);
  // Usually every record is taken: the list and its index then move as they are, instead of a
  // second list and index being built beside them (at a million records, 16 MB and a hash each).
  size_t taken_in_order = 0;
  while (taken_in_order < slots_.size() && slots_[taken_in_order] &&
         take(static_cast<const FileClass&>(*slots_[taken_in_order]))) {
    ++taken_in_order;
  }
  if (taken_in_order == slots_.size()) {
    out.slots_ = std::move(slots_);
    out.index_ = std::move(index_);
    out.tags_ = std::move(tags_);
    out.live_ = live_;
    out.index_used_ = index_used_;
    slots_ = {};
    index_ = {};
    tags_ = {};
    live_ = 0;
    Rebuild(1);
    return out;
  }
  out.slots_.reserve(live_);
  for (size_t s = 0; s < slots_.size(); ++s) {
    FileClass*& slot = slots_[s];
    // The records before taken_in_order were asked already.
    if (!slot || (s >= taken_in_order && !take(static_cast<const FileClass&>(*slot)))) continue;
    out.slots_.push_back(slot);
    slot = nullptr;
    ++out.live_;
    --live_;
  }
  index_ = std::vector<uint32_t>();  // before the new one is built
  tags_ = std::vector<uint8_t>();
  out.Rebuild(out.live_ + 1);
  std::vector<FileClass*> kept;
  kept.reserve(live_);
  for (FileClass* slot : slots_) {
    if (slot) kept.push_back(slot);
  }
  slots_ = std::move(kept);
  Rebuild(live_ + 1);
  return out;
}

}  // namespace bw
