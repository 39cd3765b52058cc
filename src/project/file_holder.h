// One group of files with equal contents: the first file found, the others, and the group key.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace bw {

// One of the other files of a group, read as `sub->Value` like the pairs groups once held.
struct SubFile {
  std::string Value;  // full path
};

// The other files of a group, in the order they were added. A check of a million files may hold
// tens of thousands of them, so each path is held once, with no key or index beside it: the
// paths of a group are the distinct paths of one walk and are only ever read in order.
class SubFileList {
 public:
  // Walks the files as pointers, so a reader writes `sub->Value` whichever way it holds them.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;  // it gives pointers, not references
    using value_type = const SubFile*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const SubFile*;
    const_iterator() = default;
    explicit const_iterator(const SubFile* at) : at_(at) {}
    const SubFile* operator*() const { return at_; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    bool operator==(const const_iterator&) const = default;

   private:
    const SubFile* at_ = nullptr;
  };

  void Add(std::string path) { files_.push_back({std::move(path)}); }
  void Reserve(size_t files) { files_.reserve(files); }
  size_t Count() const { return files_.size(); }
  // 1-based position; null when out of range.
  const SubFile* Item(size_t position) const {
    return position >= 1 && position <= files_.size() ? &files_[position - 1] : nullptr;
  }

  const_iterator begin() const { return const_iterator(files_.data()); }
  const_iterator end() const { return const_iterator(files_.data() + files_.size()); }

 private:
  std::vector<SubFile> files_;
};

class FileHolder {
 public:
  // The other files of the group, each by its full path.
  SubFileList& SubFiles() { return sub_files_; }
  const SubFileList& SubFiles() const { return sub_files_; }
  std::string FileName;  // full path of the first file of the group
  std::string Key;       // the group key: the CRC text the group shares

 private:
  SubFileList sub_files_;
};

}  // namespace bw
