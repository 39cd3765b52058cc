#include "platform/case_fold.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "platform/path_style.h"

namespace bw {
namespace {

// The host's Unicode character tables, through a locale of their own so the process's locale
// (which the user or Qt may set) cannot change a key. Null where the host has no UTF-8 locale:
// then only ASCII is folded.
locale_t UnicodeLocale() {
  static const locale_t locale = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return locale;
}

// Decodes one UTF-8 sequence at `text[i]`; its length in `length`, or 0 when it is not valid.
char32_t Decode(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b0 = byte(0);
  size_t n = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > text.size()) {
    length = 0;
    return 0;
  }
  char32_t c = b0 & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) {
      length = 0;
      return 0;
    }
    c = (c << 6) | (byte(k) & 0x3F);
  }
  // Overlong forms and surrogates are not valid UTF-8.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    length = 0;
    return 0;
  }
  length = n;
  return c;
}

void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Upper, lower, upper again: letters whose lower case is shared with another letter (the long s,
// the Kelvin sign, the final sigma) end on the same key as that letter.
char32_t Fold(char32_t c, locale_t locale) {
  const auto w = static_cast<wint_t>(c);
  return static_cast<char32_t>(::towupper_l(::towlower_l(::towupper_l(w, locale), locale), locale));
}

}  // namespace

std::string CaseKey(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const locale_t locale = UnicodeLocale();
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += ToUpperAscii(c);
      ++i;
      continue;
    }
    size_t length = 0;
    const char32_t code = locale ? Decode(text, i, length) : 0;
    if (length == 0) {
      out += c;
      ++i;
      continue;
    }
    Encode(Fold(code, locale), out);
    i += length;
  }
  return out;
}

}  // namespace bw
