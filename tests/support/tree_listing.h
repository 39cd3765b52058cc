// Test helper: a whole folder tree as data, so a test can compare the target folder after a run
// with one literal.
#pragma once

#include <map>
#include <string>

namespace bw::test {

// Relative path -> contents for every regular file under `root`; a symbolic link appears as
// "-> " and its target, an empty folder as "name/" with empty contents. Hidden files (such as a
// left-over temporary copy) are listed like any other. Nothing when `root` does not exist.
std::map<std::string, std::string> ListTree(const std::string& root);

}  // namespace bw::test
