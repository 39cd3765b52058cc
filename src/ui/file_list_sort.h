// The order of a content window's rows under one column. Each sort reads every record once into a
// plain key and sorts positions by those keys: no text is made and no record is compared twice
// over, so a million rows sort in a fraction of a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/file_class.h"

namespace bw {

enum class ListSortKey { Name, Size, Modified, Crc, Status, OldSize, OldCrc };

// The size a row shows: a deleted file's last known size, otherwise its current one.
int64_t ShownSize(const FileClass& file);
// The fingerprint a changed row shows beside its new one; null for every other row.
const FileClass* ChangedFrom(const FileClass& file);

// `order` (positions into `rows`) sorted by `key`. Rows with equal keys keep the order they have
// in `order`, so sorting by one column and then by another orders ties by the first; descending
// reverses the keys, never the ties. Names compare without regard to letter case first.
void SortRowOrder(const std::vector<const FileClass*>& rows, std::vector<uint32_t>& order,
                  ListSortKey key, bool descending);

// What a row's place under `key` is made of, as one number (a name by a hash of its letters): while
// a record's stamp stays the same, so does its place among the others.
uint64_t SortStamp(const FileClass& file, ListSortKey key);

}  // namespace bw
