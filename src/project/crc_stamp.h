// A file's CRC as the text a project stores and shows. The check's own form (the CRC-32 in
// upper-case hexadecimal without leading zeros, "0" for an empty file) is held as the number, so
// a record of a million-file project carries no text for it; any other text is kept as is.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace bw {

// The check's text of a CRC-32 value.
std::string CrcNumberText(uint32_t crc);
// The value whose text is exactly `text`, or nullopt for a text of any other form.
std::optional<uint32_t> CrcNumberOf(std::string_view text);

class CrcStamp {
 public:
  CrcStamp() = default;
  CrcStamp(std::string_view text) { Assign(text); }    // NOLINT: a stamp is its text
  CrcStamp(const std::string& text) { Assign(text); }  // NOLINT
  CrcStamp(const char* text) { Assign(text); }         // NOLINT
  CrcStamp(const CrcStamp& other);
  CrcStamp& operator=(const CrcStamp& other);
  CrcStamp(CrcStamp&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  CrcStamp& operator=(CrcStamp&& other) noexcept {
    if (this != &other) {
      Clear();
      bits_ = other.bits_;
      other.bits_ = 0;
    }
    return *this;
  }
  ~CrcStamp() { Clear(); }
  CrcStamp& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  CrcStamp& operator=(const std::string& text) { return *this = std::string_view(text); }
  CrcStamp& operator=(const char* text) { return *this = std::string_view(text); }
  // The stamp of a value, without making its text.
  static CrcStamp OfNumber(uint32_t crc) {
    CrcStamp s;
    s.bits_ = uint64_t{crc} << 1 | 1;
    return s;
  }

  // The text exactly as it was given.
  std::string str() const;
  operator std::string() const { return str(); }  // NOLINT
  bool empty() const { return bits_ == 0; }
  size_t size() const { return str().size(); }
  // The value when the text is in the check's form.
  std::optional<uint32_t> number() const {
    return HasNumber() ? std::optional<uint32_t>(static_cast<uint32_t>(bits_ >> 1)) : std::nullopt;
  }
  // The text in the check's form is only ever equal to a text of that form, so equal stamps are
  // equal texts without making either.
  friend bool operator==(const CrcStamp& a, const CrcStamp& b) {
    if (a.bits_ == b.bits_) return true;
    const std::string* x = a.Other();
    const std::string* y = b.Other();
    return x && y && *x == *y;
  }
  friend bool operator==(const CrcStamp& a, std::string_view b) { return a == CrcStamp(b); }
  friend bool operator==(const CrcStamp& a, const std::string& b) { return a == CrcStamp(b); }
  friend bool operator==(const CrcStamp& a, const char* b) { return a == CrcStamp(b); }
  friend std::string operator+(const std::string& a, const CrcStamp& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const CrcStamp& b) { return a + b.str(); }
  friend std::string operator+(const CrcStamp& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const CrcStamp& a, const char* b) { return a.str() + b; }
  friend std::ostream& operator<<(std::ostream& out, const CrcStamp& s) { return out << s.str(); }

 private:
  void Assign(std::string_view text);
  void Clear();
  bool HasNumber() const { return (bits_ & 1) != 0; }
  const std::string* Other() const {
    return HasNumber() ? nullptr
                       : reinterpret_cast<const std::string*>(static_cast<uintptr_t>(bits_));
  }

  // One word per record: the value shifted left with the low bit set; or the address of an owned
  // text in any other form (never odd, as it is aligned); or 0 for the empty text.
  uint64_t bits_ = 0;
};

}  // namespace bw
