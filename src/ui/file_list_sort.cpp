#include "ui/file_list_sort.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace bw {

namespace {

struct Keyed {
  uint64_t key;
  uint32_t rank;  // position in the order before this sort: the tie-break
};

unsigned char Folded(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// A blank cell sorts before every value.
uint64_t Optional(bool has, uint64_t value) {
  return has ? value + 1 : 0;
}

uint64_t CrcKey(const std::string& crc) {
  if (crc.empty()) return 0;
  uint64_t value = 0;
  for (char c : crc) {
    const unsigned char u = Folded(c);
    value = value * 16 + (std::isdigit(u) ? u - '0' : (u >= 'a' && u <= 'f') ? u - 'a' + 10 : 0);
  }
  return Optional(true, value & 0xFFFFFFFFFFFFull);
}

// "YYYY-MM-DD HH:MM:SS" as the number YYYYMMDDHHMMSS; other forms by their digits.
uint64_t ModifiedKey(const FileClass& file) {
  const std::string text = file.FileModified.str();
  uint64_t value = 0;
  int digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (++digits > 14) break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

int StatusRank(FileStatus status) {
  switch (status) {
    case FileStatus::New:
      return 0;
    case FileStatus::Changed:
      return 1;
    case FileStatus::Deleted:
      return 2;
    case FileStatus::Unchanged:
      return 3;
    case FileStatus::None:
      return 4;
  }
  return 4;
}

uint64_t NumericKey(const FileClass& file, ListSortKey key) {
  switch (key) {
    case ListSortKey::Size:
      return Optional(ShownSize(file) >= 1,
                      static_cast<uint64_t>(std::max<int64_t>(ShownSize(file), 0)));
    case ListSortKey::Modified:
      return ModifiedKey(file);
    case ListSortKey::Crc:
      return CrcKey(file.CRC);
    case ListSortKey::Status:
      return static_cast<uint64_t>(StatusRank(file.Tag));
    case ListSortKey::OldSize: {
      const FileClass* old = ChangedFrom(file);
      return Optional(old != nullptr,
                      old ? static_cast<uint64_t>(std::max<int64_t>(old->FileSize, 0)) : 0);
    }
    case ListSortKey::OldCrc: {
      const FileClass* old = ChangedFrom(file);
      return old ? CrcKey(old->CRC) : 0;
    }
    case ListSortKey::Name:
      return 0;
  }
  return 0;
}

// Compares two names from `from` on: letter case ignored first, then the bytes themselves.
int CompareNames(std::string_view a, std::string_view b, size_t from) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = from; i < n; ++i) {
    const unsigned char fa = Folded(a[i]);
    const unsigned char fb = Folded(b[i]);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

void SortNames(const std::vector<FileClass*>& rows, std::vector<uint32_t>& order, bool descending,
               std::vector<Keyed>& keyed) {
  // The names of one project share their folder: it takes no part in the comparisons, and the
  // eight letters after it make a number that settles most of them at once.
  size_t common = 0;
  if (!order.empty()) {
    std::string_view first = rows[order[0]]->FileName;
    common = first.size();
    for (uint32_t at : order) {
      const std::string& name = rows[at]->FileName;
      size_t i = 0;
      const size_t n = std::min(common, name.size());
      while (i < n && Folded(name[i]) == Folded(first[i])) ++i;
      common = i;
      if (common == 0) break;
    }
  }
  for (uint32_t rank = 0; rank < order.size(); ++rank) {
    const std::string& name = rows[order[rank]]->FileName;
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      key = (key << 8) | (common + i < name.size() ? Folded(name[common + i]) : 0);
    }
    keyed[rank] = {key, rank};
  }
  const size_t settled = common + 8;
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
    const int c =
        CompareNames(rows[order[a.rank]]->FileName, rows[order[b.rank]]->FileName, settled);
    if (c != 0) return descending ? c > 0 : c < 0;
    return a.rank < b.rank;
  });
}

}  // namespace

int64_t ShownSize(const FileClass& file) {
  if (file.Tag == FileStatus::Deleted) {
    const FileClass* old = file.OldFileIfAny();
    if (old && old->FileSize > file.FileSize) return old->FileSize;
  }
  return file.FileSize;
}

const FileClass* ChangedFrom(const FileClass& file) {
  return file.Tag == FileStatus::Changed ? file.OldFileIfAny() : nullptr;
}

void SortRowOrder(const std::vector<FileClass*>& rows, std::vector<uint32_t>& order,
                  ListSortKey key, bool descending) {
  std::vector<Keyed> keyed(order.size());
  if (key == ListSortKey::Name) {
    SortNames(rows, order, descending, keyed);
  } else {
    for (uint32_t rank = 0; rank < order.size(); ++rank) {
      keyed[rank] = {NumericKey(*rows[order[rank]], key), rank};
    }
    std::sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
      if (a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
      return a.rank < b.rank;
    });
  }
  std::vector<uint32_t> sorted(order.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = order[keyed[i].rank];
  order = std::move(sorted);
}

}  // namespace bw
