#include "project/crc_stamp.h"

namespace bw {

std::string CrcNumberText(uint32_t crc) {
  char digits[8];
  size_t n = 0;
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
    value = value << 4 | digit;
  }
  return value;
}

CrcStamp::CrcStamp(const CrcStamp& other)
    : number_(other.number_),
      has_number_(other.has_number_),
      other_(other.other_ ? std::make_unique<std::string>(*other.other_) : nullptr) {}

CrcStamp& CrcStamp::operator=(const CrcStamp& other) {
  if (this != &other) {
    number_ = other.number_;
    has_number_ = other.has_number_;
    other_ = other.other_ ? std::make_unique<std::string>(*other.other_) : nullptr;
  }
  return *this;
}

void CrcStamp::Assign(std::string_view text) {
  number_ = 0;
  has_number_ = false;
  other_.reset();
  if (text.empty()) return;
  if (auto value = CrcNumberOf(text)) {
    number_ = *value;
    has_number_ = true;
    return;
  }
  other_ = std::make_unique<std::string>(text);
}

std::string CrcStamp::str() const {
  if (other_) return *other_;
  return has_number_ ? CrcNumberText(number_) : std::string();
}

}  // namespace bw
