// A file's CRC as the text a project stores and shows. The check's own form (the CRC-32 in
// upper-case hexadecimal without leading zeros, "0" for an empty file) is held as the number, so
// a record of a million-file project carries no text for it; any other text is kept as is.
#pragma once

#include <cstdint>
#include <memory>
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
  CrcStamp(CrcStamp&&) noexcept = default;
  CrcStamp& operator=(CrcStamp&&) noexcept = default;
  CrcStamp& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  CrcStamp& operator=(const std::string& text) { return *this = std::string_view(text); }
  CrcStamp& operator=(const char* text) { return *this = std::string_view(text); }
  // The stamp of a value, without making its text.
  static CrcStamp OfNumber(uint32_t crc) {
    CrcStamp s;
    s.number_ = crc;
    s.has_number_ = true;
    return s;
  }

  // The text exactly as it was given.
  std::string str() const;
  operator std::string() const { return str(); }  // NOLINT
  bool empty() const { return !has_number_ && !other_; }
  size_t size() const { return str().size(); }
  // The value when the text is in the check's form.
  std::optional<uint32_t> number() const {
    return has_number_ ? std::optional<uint32_t>(number_) : std::nullopt;
  }
  // The text in the check's form is only ever equal to a text of that form, so equal stamps are
  // equal texts without making either.
  friend bool operator==(const CrcStamp& a, const CrcStamp& b) {
    if (a.has_number_ != b.has_number_) return false;
    if (a.has_number_) return a.number_ == b.number_;
    if (!a.other_ || !b.other_) return !a.other_ && !b.other_;
    return *a.other_ == *b.other_;
  }
  friend bool operator==(const CrcStamp& a, std::string_view b) { return a == CrcStamp(b); }
  friend bool operator==(const CrcStamp& a, const std::string& b) { return a == CrcStamp(b); }
  friend bool operator==(const CrcStamp& a, const char* b) { return a == CrcStamp(b); }
  friend std::ostream& operator<<(std::ostream& out, const CrcStamp& s) { return out << s.str(); }

 private:
  void Assign(std::string_view text);

  uint32_t number_ = 0;
  bool has_number_ = false;
  std::unique_ptr<std::string> other_;  // a non-empty text in any other form
};

}  // namespace bw
