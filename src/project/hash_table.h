// A fixed-size open-addressing table (h = (h * 31 + c) mod MaxSize, linear probing). Checks use
// it for the accepted file types and to find files with equal CRC texts. It never grows: size it
// once, before the first insertion, well above the number of entries.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "project/text_arena.h"

namespace bw {

class HashTable {
 public:
  // Stores an entry in the first free bucket of the key's probe sequence. A repeated key is
  // stored again further along. Does nothing when the table is full or has no buckets.
  void PutItem(const std::string& key, const std::string& value, int32_t method);
  // Buckets 0..max_size (max_size + 1 of them); existing buckets are kept.
  void MaxSize(int64_t max_size);
  int64_t MaxSize() const { return max_size_; }
  // The bucket index of the key as decimal text.
  std::string GetHashCode(const std::string& key) const;
  // Probes for the key (and, with compare_value, the value too); on success the bucket becomes
  // the current entry.
  bool IsInCollection(const std::string& key, const std::string& value, bool compare_value);
  // Valid until the next PutItem.
  std::string_view ReturnValue() const;
  std::string_view ReturnKey() const;
  int32_t ReturnMethod() const;

 private:
  // Keys and values live in an arena, so an entry costs no allocation of its own (a check
  // enters every file of the folder), and entries in blocks, so growing never copies them.
  struct Entry {
    std::string_view key;
    std::string_view value;
    int32_t method = 0;
  };

  uint64_t Hash(const std::string& key) const;

  int64_t max_size_ = 0;
  // Entry number + 1 per bucket, 0 when the bucket is free: buckets stay small, since a table has
  // five times more of them than entries.
  std::vector<uint32_t> buckets_;
  std::deque<Entry> entries_;
  TextArena text_;
  int64_t current_ = -1;  // entry number of the current entry
};

}  // namespace bw
