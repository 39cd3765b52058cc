/*
 * ASCII upper-casing and the case-rule policy behind path keys, whose equality and hash agree so a
 * hashed container finds "abc" under "ABC" when case is ignored.
 */
#include "platform/path_style.h"

#include <functional>

namespace bw {

char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

bool PathKeyPolicy::Equal(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  if (rule_ == CaseRule::Sensitive) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

// Sensitive keys use the standard hash; insensitive ones hash upper-cased bytes, so keys that
// Equal accepts always hash alike.
size_t PathKeyPolicy::Hash(std::string_view key) const {
  if (rule_ == CaseRule::Sensitive) return std::hash<std::string_view>{}(key);
  // FNV-1a over the upper-cased key, so keys differing only in case hash alike.
  uint64_t h = 1469598103934665603ull;
  for (char c : key) {
    h ^= static_cast<unsigned char>(rule_ == CaseRule::Sensitive ? c : ToUpperAscii(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

}  // namespace bw
