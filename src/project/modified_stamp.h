// A file's last-write time as the text a project stores and shows. Texts in the program's own
// form "YYYY-MM-DD HH:MM:SS" (nearly all of them) are held as one packed number instead of a
// string, which keeps a record of a million-file project small; any other text is kept as is.
#pragma once

#include <cstdint>
#include <memory>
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
  ModifiedStamp(ModifiedStamp&&) noexcept = default;
  ModifiedStamp& operator=(ModifiedStamp&&) noexcept = default;
  ModifiedStamp& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ModifiedStamp& operator=(const std::string& text) { return *this = std::string_view(text); }
  ModifiedStamp& operator=(const char* text) { return *this = std::string_view(text); }

  // The text exactly as it was given.
  std::string str() const;
  operator std::string() const { return str(); }  // NOLINT
  bool empty() const { return packed_ == 0 && !other_; }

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

  uint64_t packed_ = 0;                 // the 14 digits plus a marker bit; 0 when not packed
  std::unique_ptr<std::string> other_;  // a text in any other form
};

}  // namespace bw
