#include "platform/case_fold.h"

#include <locale.h>
#include <wctype.h>

#include "platform/path_style.h"
#include "platform/utf8.h"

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
    const size_t length = locale ? Utf8SequenceLength(text, i) : 0;
    if (length == 0) {
      out += c;
      ++i;
      continue;
    }
    AppendUtf8(out, Fold(Utf8CodePoint(text, i, length), locale));
    i += length;
  }
  return out;
}

}  // namespace bw
