/*
 * Creates a uniquely named folder under the system temp directory with mkdtemp, fills it from a
 * path-to-contents map, and offers writing, reading and folder creation relative to it. The
 * destructor gives owner permissions back, then removes everything, with errors ignored.
 */
#include "support/temp_tree.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace bw::test {

TempTree::TempTree(const std::map<std::string, std::string>& files) {
  std::string pattern = (std::filesystem::temp_directory_path() / "bw-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable, nul-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  root_ = buf.data();
  for (const auto& [rel, contents] : files) Write(rel, contents);
}

TempTree::~TempTree() {
  std::error_code ec;
  // Give back permissions a test may have taken away, so the tree can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Links are skipped because permissions would follow them to targets possibly outside the
    // tree; each folder gets its permissions back before the next increment descends into it.
    if (!it->is_symlink()) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(root_, ec);
}

std::string TempTree::Path(const std::string& relative) const {
  return root_ + "/" + relative;
}

void TempTree::Write(const std::string& relative, const std::string& contents) const {
  std::filesystem::path p = Path(relative);
  // Missing parent folders are created first; an existing one is no error.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void TempTree::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(Path(relative));
}

std::string TempTree::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace bw::test
