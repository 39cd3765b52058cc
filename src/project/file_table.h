// A project's file list as its snapshots share it: copying a table costs a pointer, so a check,
// a synchronisation or a preview works on a consistent list while the window keeps showing its
// own. Reading never copies; the first change made through a table that is not the list's only
// holder gives that table a list of its own, and the other holders keep seeing the old one.
#pragma once

#include <atomic>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "project/file_collection.h"

namespace bw {

class FileTable {
 public:
  explicit FileTable(PathKeyPolicy policy = PathKeyPolicy())
      : files_(std::make_shared<FileCollection>(policy)) {}
  FileTable(FileCollection&& files)  // NOLINT: a list becomes a table as it is
      : files_(std::make_shared<FileCollection>(std::move(files))) {}
  FileTable& operator=(FileCollection&& files) {
    files_ = std::make_shared<FileCollection>(std::move(files));
    return *this;
  }
  // Copies share the list (a snapshot); moves hand it over and leave an empty list behind.
  FileTable(const FileTable&) = default;
  FileTable& operator=(const FileTable&) = default;
  FileTable(FileTable&& other)
      : files_(std::exchange(other.files_, std::make_shared<FileCollection>(other.policy()))) {}
  FileTable& operator=(FileTable&& other) {
    if (this != &other) {
      files_ = std::exchange(other.files_, std::make_shared<FileCollection>(other.policy()));
    }
    return *this;
  }

  // The list to read. Valid until this table is changed or given another list.
  const FileCollection& Files() const { return *files_; }
  operator const FileCollection&() const { return *files_; }  // NOLINT: read as the list

  // The list to change: this table's own, copied first when a snapshot shares it. Records read
  // through another holder are never changed under it.
  FileCollection& Edit() {
    if (files_.use_count() > 1) {
      files_ = std::make_shared<FileCollection>(files_->Copy());
    } else {
      // The last other holder may have let go on another thread just now: what it read comes
      // before what is written here.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *files_;
  }
  // Whether another table shares this one's list.
  bool Shared() const { return files_.use_count() > 1; }

  size_t Count() const { return files_->Count(); }
  const PathKeyPolicy& policy() const { return files_->policy(); }
  // Reading only; a record to change is found through Edit().
  const FileClass* Item(std::string_view key) const { return files_->Item(key); }
  FileCollection Copy() const { return files_->Copy(); }

  // Reading in list order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FileClass;
    using difference_type = std::ptrdiff_t;
    using pointer = const FileClass*;
    using reference = const FileClass&;
    const_iterator() = default;
    explicit const_iterator(FileCollection::iterator at) : at_(at) {}
    reference operator*() const { return *at_; }
    pointer operator->() const { return &*at_; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++at_;
      return old;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    FileCollection::iterator at_;
  };
  // A loop that changes records goes over Edit() instead.
  const_iterator begin() const { return const_iterator(files_->begin()); }
  const_iterator end() const { return const_iterator(files_->end()); }

 private:
  std::shared_ptr<FileCollection> files_;
};

}  // namespace bw
