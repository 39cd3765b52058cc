/*
 * Checks, decodes and encodes UTF-8 byte by byte. Utf8SequenceLength is the check IsValidUtf8
 * walks with, and Utf8CodePoint relies on a length it returned.
 */
#include "platform/utf8.h"

namespace bw {

size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) return 1;
  // 0x80 to 0xBF continue a sequence, 0xC0 and 0xC1 could only start overlong forms, 0xF5 and up
  // exceed U+10FFFF: all give 0.
  const size_t n = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                   : b0 >= 0xE0 && b0 <= 0xEF ? 3
                   : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                              : 0;
  // Checked before any byte after the first is read, so a sequence cut by the end of the text
  // gives 0 without reading past it.
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
  }
  const unsigned char b1 = at(1);
  // For example E0 followed by 80 to 9F would encode below U+0800, and ED followed by A0 or more
  // falls in the surrogates.
  if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
      (b0 == 0xF4 && b1 >= 0x90)) {
    return 0;  // overlong, a surrogate, or beyond U+10FFFF
  }
  return n;
}

char32_t Utf8CodePoint(std::string_view text, size_t i, size_t length) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (length == 1) return b0;
  // Keeps the lead byte's payload bits: length 2 masks with 0x1F, 3 with 0x0F, 4 with 0x07.
  char32_t c = b0 & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return c;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// U+00E9, for example, becomes C3 A9: 0xC0 | (0xE9 >> 6), then 0x80 | (0xE9 & 0x3F).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace bw
