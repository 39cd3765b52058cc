#include "ui/file_list_sort.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

namespace bw {

namespace {

struct Keyed {
  uint64_t key;
  uint32_t rank;  // position in the order before this sort: the tie-break
};

// ASCII letters only, whatever the locale: the same order on every desktop, and no library call
// per letter.
unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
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

// A CRC held as its number needs no text.
uint64_t CrcKey(const CrcStamp& crc) {
  if (const std::optional<uint32_t> number = crc.number()) return Optional(true, *number);
  return CrcKey(crc.str());
}

// "YYYY-MM-DD HH:MM:SS" as the number YYYYMMDDHHMMSS; other forms by their digits.
uint64_t ModifiedKey(const FileClass& file) {
  if (const std::optional<uint64_t> digits = file.FileModified.Digits()) return *digits;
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

// Eight letters of `name` from `from` on, folded, as one number that orders like them; a name that
// ends early is padded with zeros, so it comes first.
uint64_t Chunk(std::string_view name, size_t from) {
  uint64_t key = 0;
  for (size_t i = from; i < from + 8; ++i) {
    key = (key << 8) | (i < name.size() ? Folded(name[i]) : 0);
  }
  return key;
}

struct NameKeyed {
  uint64_t high;  // letters from..from+7
  uint64_t low;   // letters from+8..from+15
  uint32_t rank;
};

void SortNames(const std::vector<const FileClass*>& rows, std::vector<uint32_t>& order,
               bool descending) {
  // One pass over the records: where each name's letters are, and how far all names agree (the
  // project's folder, which then takes no part in the comparisons).
  std::vector<std::string_view> names(order.size());
  size_t common = 0;
  for (size_t rank = 0; rank < order.size(); ++rank) {
    names[rank] = rows[order[rank]]->FileName;
    if (rank == 0) {
      common = names[0].size();
      continue;
    }
    const size_t n = std::min(common, names[rank].size());
    size_t i = 0;
    while (i < n && Folded(names[rank][i]) == Folded(names[0][i])) ++i;
    common = i;
  }
  std::vector<NameKeyed> keyed(order.size());
  for (uint32_t rank = 0; rank < order.size(); ++rank) keyed[rank] = {0, 0, rank};
  // Sixteen letters at a time: the rows are sorted by two numbers made of them, then each run of
  // rows that agree so far by the next sixteen, until every run is one row or its names end. Most
  // comparisons are of numbers, and a name is read only as far as it has letters to tell.
  struct Run {
    size_t begin, end, from;
  };
  std::vector<Run> runs{{0, keyed.size(), common}};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    bool longer = false;
    for (size_t i = run.begin; i < run.end; ++i) {
      const std::string_view name = names[keyed[i].rank];
      keyed[i].high = Chunk(name, run.from);
      keyed[i].low = Chunk(name, run.from + 8);
      longer = longer || name.size() > run.from + 16;
    }
    const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(run.begin);
    const auto last = keyed.begin() + static_cast<std::ptrdiff_t>(run.end);
    std::sort(first, last, [&](const NameKeyed& a, const NameKeyed& b) {
      if (a.high != b.high) return descending ? a.high > b.high : a.high < b.high;
      if (a.low != b.low) return descending ? a.low > b.low : a.low < b.low;
      if (!longer) {
        // The same letters in another case: the bytes decide, then the order shown.
        const int c = names[a.rank].compare(names[b.rank]);
        if (c != 0) return descending ? c > 0 : c < 0;
      }
      return a.rank < b.rank;
    });
    if (!longer) continue;
    for (size_t i = run.begin; i < run.end;) {
      size_t j = i + 1;
      while (j < run.end && keyed[j].high == keyed[i].high && keyed[j].low == keyed[i].low) ++j;
      if (j - i > 1) runs.push_back({i, j, run.from + 16});
      i = j;
    }
  }
  std::vector<uint32_t> sorted(order.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = order[keyed[i].rank];
  order = std::move(sorted);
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

uint64_t SortStamp(const FileClass& file, ListSortKey key) {
  if (key != ListSortKey::Name) return NumericKey(file, key);
  return std::hash<std::string_view>{}(file.FileName);
}

void SortRowOrder(const std::vector<const FileClass*>& rows, std::vector<uint32_t>& order,
                  ListSortKey key, bool descending) {
  if (key == ListSortKey::Name) {
    SortNames(rows, order, descending);
    return;
  }
  std::vector<Keyed> keyed(order.size());
  for (uint32_t rank = 0; rank < order.size(); ++rank) {
    keyed[rank] = {NumericKey(*rows[order[rank]], key), rank};
  }
  std::sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
    return a.rank < b.rank;
  });
  std::vector<uint32_t> sorted(order.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = order[keyed[i].rank];
  order = std::move(sorted);
}

}  // namespace bw
