// Test fixture: a temporary folder filled from a literal tree, removed again at the end.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

namespace bw::test {

class TempTree {
 public:
  // `files` maps relative paths ("sub/b.bin") to their contents; folders are created as needed.
  explicit TempTree(const std::map<std::string, std::string>& files = {});
  // A literal tree: {{"a.txt", "aaa"}}; without it a one-file literal could also be read as a
  // map built from two character pointers.
  TempTree(std::initializer_list<std::pair<const std::string, std::string>> files)
      : TempTree(std::map<std::string, std::string>(files)) {}
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  // root() + "/" + relative
  std::string Path(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& contents) const;
  void MakeFolder(const std::string& relative) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string root_;
};

}  // namespace bw::test
