// Arbitrary bytes through the table-bytes decoder: UTF-16LE input must always come out as valid
// UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/lang_text.h"

namespace {

// Strict UTF-8 check: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    uint32_t cp;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = bw::BytesToText(bytes);
  const bool utf16 = size >= 2 && data[1] == 0;
  if (!utf16 && text != bytes) __builtin_trap();
  if (utf16) {
    if (!IsValidUtf8(text)) __builtin_trap();
    // Every UTF-16 unit gives at least one byte and at most three.
    const size_t units = size / 2;
    if (text.size() < units || text.size() > 3 * units) __builtin_trap();
  }
  return 0;
}
