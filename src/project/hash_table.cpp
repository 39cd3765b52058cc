/*
 * Hash picks the bucket where a key's probe starts. PutItem walks forward from it to the first
 * free bucket, and IsInCollection walks the same path until it finds a match or a free bucket. A
 * successful lookup stores the entry's number in current_, which the three Return accessors read.
 * MaxSize must be set before any insertion.
 */
#include "project/hash_table.h"

namespace bw {
void HashTable::MaxSize(int64_t max_size) {
  if (max_size < 0) max_size = 0;
  max_size_ = max_size;
  buckets_.resize(static_cast<size_t>(max_size) + 1, 0);
  // Clears the current entry, so the Return accessors give empty results until the next successful
  // lookup.
  current_ = -1;
}

uint64_t HashTable::Hash(const std::string& key) const {
  if (max_size_ < 1) return 0;
  const uint64_t m = static_cast<uint64_t>(max_size_);
  uint64_t h = 0;
  // Example with max_size 10 and key "ab": (0*31+97)%10 = 7, then (7*31+98)%10 = 315%10 = 5, so
  // the key hashes to bucket 5.
  for (unsigned char c : key) h = (h * 31 + c) % m;  // h < m, so the product cannot overflow
  return h;
}

std::string HashTable::GetHashCode(const std::string& key) const {
  return std::to_string(Hash(key));
}

void HashTable::PutItem(const std::string& key, const std::string& value, int32_t method) {
  const size_t n = buckets_.size();
  if (n == 0) return;
  size_t i = static_cast<size_t>(Hash(key));
  // Wraps past the last bucket to bucket 0, so every bucket is tried once before giving up
  // silently.
  for (size_t tries = 0; tries < n; ++tries, i = (i + 1) % n) {
    if (buckets_[i] != 0) continue;
    entries_.push_back({text_.Add(key), text_.Add(value), method});
    // Stores the entry number plus one, because 0 marks a free bucket.
    buckets_[i] = static_cast<uint32_t>(entries_.size());
    return;
  }
}

bool HashTable::IsInCollection(const std::string& key, const std::string& value,
                               bool compare_value) {
  const size_t n = buckets_.size();
  if (n == 0 || (max_size_ < 1 && !key.empty())) return false;
  size_t i = static_cast<size_t>(Hash(key));
  for (size_t tries = 0; tries < n; ++tries, i = (i + 1) % n) {
    // A free bucket ends the search, because PutItem always fills the first free bucket and
    // nothing here frees one.
    if (buckets_[i] == 0) return false;
    const Entry& e = entries_[buckets_[i] - 1];
    if (e.key == key && (!compare_value || e.value == value)) {
      current_ = static_cast<int64_t>(buckets_[i] - 1);
      return true;
    }
  }
  return false;
}

std::string_view HashTable::ReturnValue() const {
  return current_ < 0 ? std::string_view() : entries_[static_cast<size_t>(current_)].value;
}

std::string_view HashTable::ReturnKey() const {
  return current_ < 0 ? std::string_view() : entries_[static_cast<size_t>(current_)].key;
}

int32_t HashTable::ReturnMethod() const {
  return current_ < 0 ? 0 : entries_[static_cast<size_t>(current_)].method;
}

}  // namespace bw
