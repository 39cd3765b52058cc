// A file's last-write time as the text a project stores and shows. Texts in the program's own
// form "YYYY-MM-DD HH:MM:SS" (nearly all of them) are held as one packed number instead of a
// string, which keeps a record of a million-file project small; any other text is kept as is.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace bw {

class ModifiedStamp {
 public:
  ModifiedStamp() = default;
  ModifiedStamp(std::string_view text) { Assign(text); }    // NOLINT: a stamp is its text
  ModifiedStamp(const std::string& text) { Assign(text); }  // NOLINT
  ModifiedStamp(const char* text) { Assign(text); }         // NOLINT
  ModifiedStamp(const ModifiedStamp& other);
  ModifiedStamp& operator=(const ModifiedStamp& other);
  ModifiedStamp(ModifiedStamp&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  ModifiedStamp& operator=(ModifiedStamp&& other) noexcept {
    if (this != &other) {
      Clear();
      bits_ = other.bits_;
      other.bits_ = 0;
    }
    return *this;
  }
  ~ModifiedStamp() { Clear(); }
  ModifiedStamp& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ModifiedStamp& operator=(const std::string& text) { return *this = std::string_view(text); }
  ModifiedStamp& operator=(const char* text) { return *this = std::string_view(text); }

  // The text exactly as it was given.
  std::string str() const;
  operator std::string() const { return str(); }  // NOLINT
  bool empty() const { return bits_ == 0; }
  // The digits of a text in the program's own form as one number (YYYYMMDDHHMMSS), which orders
  // like the text; nothing for any other text.
  std::optional<uint64_t> Digits() const {
    return IsPacked() ? std::optional<uint64_t>(bits_ >> 1) : std::nullopt;
  }

  friend bool operator==(const ModifiedStamp& a, const ModifiedStamp& b) {
    return a.str() == b.str();
  }
  friend bool operator==(const ModifiedStamp& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const ModifiedStamp& a, const char* b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const ModifiedStamp& s) {
    return out << s.str();
  }

 private:
  void Assign(std::string_view text);
  void Clear();
  bool IsPacked() const { return (bits_ & 1) != 0; }
  const std::string* Other() const {
    return IsPacked() ? nullptr
                      : reinterpret_cast<const std::string*>(static_cast<uintptr_t>(bits_));
  }

  // One word per record: the 14 digits shifted left with the low bit set; or the address of an
  // owned text in any other form (never odd, as it is aligned); or 0 for the empty text.
  uint64_t bits_ = 0;
};

static_assert(sizeof(ModifiedStamp) == 8, "a stamp takes one word of a record");

}  // namespace bw
