// The path rules of a host: its separator and whether file names compare with or without letter
// case. Text-only path code takes a PathStyle so the Windows rules stay available (and tested) on
// Linux.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

enum class PathStyle { Windows, Posix };

// The style of the host the program runs on.
constexpr PathStyle NativePathStyle() {
#ifdef _WIN32
  return PathStyle::Windows;
#else
  return PathStyle::Posix;
#endif
}

constexpr char Separator(PathStyle style) {
  return style == PathStyle::Windows ? '\\' : '/';
}

// Whether path-keyed collections treat names differing only in letter case as the same file.
enum class CaseRule { Sensitive, Insensitive };

constexpr CaseRule CaseRuleOf(PathStyle style) {
  return style == PathStyle::Windows ? CaseRule::Insensitive : CaseRule::Sensitive;
}

// ASCII upper-casing; the stored formats only ever upper-case tag names, extensions and keys.
std::string ToUpper(std::string_view text);
char ToUpperAscii(char c);

// The policy object behind every path key: equality and hashing under one case rule.
class PathKeyPolicy {
 public:
  explicit PathKeyPolicy(CaseRule rule = CaseRuleOf(NativePathStyle())) : rule_(rule) {}
  CaseRule rule() const { return rule_; }
  bool Equal(std::string_view a, std::string_view b) const;
  size_t Hash(std::string_view key) const;

 private:
  CaseRule rule_;
};

// Hash and equality of an unordered container keyed under a PathKeyPolicy.
struct PathKeyHash {
  PathKeyPolicy policy;
  size_t operator()(std::string_view key) const { return policy.Hash(key); }
};
struct PathKeyEqual {
  PathKeyPolicy policy;
  bool operator()(std::string_view a, std::string_view b) const { return policy.Equal(a, b); }
};

}  // namespace bw
