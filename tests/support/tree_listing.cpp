#include "support/tree_listing.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bw::test {

std::map<std::string, std::string> ListTree(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::error_code ec;
  // A missing root sets ec and gives an empty map; an error later in the walk ends it early.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string rel = p.lexically_relative(root).generic_string();
    if (it->is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(p, ec).string();
    } else if (it->is_directory()) {
      // Non-empty folders show through their contents.
      if (fs::is_empty(p, ec)) out[rel + "/"] = "";
    } else if (it->is_regular_file()) {
      std::ifstream in(p, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      out[rel] = text.str();
    }
  }
  return out;
}

}  // namespace bw::test
