// The run log of one check: the files it found new, modified or deleted, in the order the check
// met them. It lives in memory only; the HTML summary report is its one lasting form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path_style.h"

namespace bw {

// What happened to a file during a check. These numbers belong to the run log; the sync plan
// numbers its actions differently.
enum class LogAction : int32_t { New = 1, Modified = 2, Deleted = 3 };

constexpr int32_t ActionCode(LogAction action) {
  return static_cast<int32_t>(action);
}

// One entry. Action stays a plain number so that any stored value can be carried (and shown as an
// empty action), not only the three known ones.
struct LogClass {
  std::string FileName;  // full path as held in the file record
  int32_t Action = 0;
};

class LogCollection {
  struct Slot {
    std::unique_ptr<LogClass> entry;  // null once removed
    std::string key;                  // the key it was added under, empty when unkeyed
  };

 public:
  explicit LogCollection(PathKeyPolicy policy = PathKeyPolicy());

  int32_t ProjectID = 0;
  std::string StartRunning;
  std::string EndRunning;

  // Appends an entry, keyed when `key` is not empty, and returns it. Returns null and changes
  // nothing when a non-empty key is already present.
  LogClass* Add(std::string file_name, int32_t action, std::string_view key = {});
  LogClass* Add(std::string file_name, LogAction action, std::string_view key = {});

  // 1-based position among the present entries; null when out of range.
  LogClass* Item(size_t position) const;
  // Null when absent; entries added without a key cannot be looked up by key.
  LogClass* Item(std::string_view key) const;
  // Keeps a literal such as Item("x") from choosing the position overload.
  LogClass* Item(const char* key) const { return Item(std::string_view(key)); }

  size_t Count() const { return live_; }

  // False when there was nothing to remove. Other entries never move, so removing while iterating
  // is safe.
  bool Remove(size_t position);
  bool Remove(std::string_view key);
  bool Remove(const char* key) { return Remove(std::string_view(key)); }

  // Iteration in insertion order over the present entries.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = LogClass;
    using difference_type = std::ptrdiff_t;
    using pointer = LogClass*;
    using reference = LogClass&;
    iterator() = default;
    reference operator*() const { return *(*slots_)[pos_].entry; }
    pointer operator->() const { return (*slots_)[pos_].entry.get(); }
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
    friend class LogCollection;
    iterator(const std::vector<Slot>* slots, size_t pos) : slots_(slots), pos_(pos) { Skip(); }
    void Skip() {
      while (pos_ < slots_->size() && !(*slots_)[pos_].entry) ++pos_;
    }
    const std::vector<Slot>* slots_ = nullptr;
    size_t pos_ = 0;
  };
  iterator begin() const { return iterator(&slots_, 0); }
  // Taken when asked, so entries added during a loop are visited too.
  iterator end() const { return iterator(&slots_, slots_.size()); }

 private:
  // Slot of the entry at a 1-based position among the present ones; slots_.size() when out of
  // range.
  size_t SlotOf(size_t position) const;
  void RemoveSlot(size_t slot);

  std::vector<Slot> slots_;
  // Counts of present slots as a Fenwick tree (1-based, tree_[0] unused), so a position is found
  // in O(log n) even after removals; a log of a million files must not turn quadratic.
  std::vector<size_t> tree_;
  std::unordered_map<std::string, size_t, PathKeyHash, PathKeyEqual> by_key_;
  size_t live_ = 0;
};

}  // namespace bw
