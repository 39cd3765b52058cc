/*
 * Converts between CRC-32 values and the check's canonical text, and maintains CrcStamp's tagged
 * word: an odd word holds a value, an even nonzero word points to an owned heap string, and zero
 * means empty. Assign stores the number form only when the text is exactly canonical, so str()
 * returns the given text in either case.
 */
#include "project/crc_stamp.h"

namespace bw {

std::string CrcNumberText(uint32_t crc) {
  char digits[8];
  size_t n = 0;
  // Uses do-while so that 0 still yields "0". For example, 0x1A collects "A1", which is then
  // reversed to "1A".
  do {
    digits[n++] = "0123456789ABCDEF"[crc & 0xF];
    crc >>= 4;
  } while (crc != 0);
  std::string out(n, '0');
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return out;
}

std::optional<uint32_t> CrcNumberOf(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  // Rejecting leading zeros (and lower case below) keeps the text round-trip exact, so "01A" is
  // stored as text.
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // At most 8 digits are accepted, so the value fits in 32 bits.
    value = value << 4 | digit;
  }
  return value;
}

CrcStamp::CrcStamp(const CrcStamp& other) {
  const std::string* text = other.Other();
  // An owned text is deep-copied, so each stamp deletes only its own string; a number is copied as
  // the word.
  bits_ = text ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(new std::string(*text)))
               : other.bits_;
}

CrcStamp& CrcStamp::operator=(const CrcStamp& other) {
  if (this != &other) {
    // The copy is made before this stamp's own text is freed by the move.
    CrcStamp copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void CrcStamp::Clear() {
  delete Other();
  bits_ = 0;
}

void CrcStamp::Assign(std::string_view text) {
  Clear();
  if (text.empty()) return;
  if (auto value = CrcNumberOf(text)) {
    // For example, "1A" becomes 0x1A << 1 | 1 = 0x35.
    bits_ = uint64_t{*value} << 1 | 1;
    return;
  }
  // A heap string's address is aligned, so its low bit is 0 and it cannot be mistaken for a
  // number.
  bits_ = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(new std::string(text)));
}

std::string CrcStamp::str() const {
  if (const std::string* text = Other()) return *text;
  return HasNumber() ? CrcNumberText(static_cast<uint32_t>(bits_ >> 1)) : std::string();
}

}  // namespace bw
