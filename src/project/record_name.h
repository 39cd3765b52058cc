// A file record's full path in one word. Records of a collection point at texts their collection
// keeps back to back in shared blocks (no allocation per name); a name given to a record later,
// or a record copied out of its collection, owns its text. Reads like a std::string_view.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace bw {

class RecordName {
 public:
  RecordName() = default;
  RecordName(std::string_view text) { Own(text); }    // NOLINT: a name is its text
  RecordName(const std::string& text) { Own(text); }  // NOLINT
  RecordName(const char* text) { Own(text); }         // NOLINT
  // A copy always owns its text: it may outlive the collection the original points into.
  RecordName(const RecordName& other) { Own(other.view()); }
  RecordName& operator=(const RecordName& other) {
    if (this != &other) Own(other.view());
    return *this;
  }
  RecordName(RecordName&& other) noexcept {
    if (other.Owned()) {
      bits_ = other.bits_;
      other.bits_ = 0;
    } else {
      Own(other.view());
    }
  }
  RecordName& operator=(RecordName&& other) noexcept {
    if (this == &other) return *this;
    if (other.Owned()) {
      Clear();
      bits_ = other.bits_;
      other.bits_ = 0;
    } else {
      Own(other.view());
    }
    return *this;
  }
  ~RecordName() { Clear(); }
  RecordName& operator=(std::string_view text) {
    Own(text);
    return *this;
  }
  RecordName& operator=(const std::string& text) { return *this = std::string_view(text); }
  RecordName& operator=(const char* text) { return *this = std::string_view(text); }

  // Points at a text laid out by Lay at an even address, which must outlive this name.
  void PointAt(const char* laid) {
    Clear();
    bits_ = reinterpret_cast<uintptr_t>(laid);
  }
  // The bytes Lay writes for `text`: its length (one byte below 255, else 255 and four bytes),
  // then its characters, then padding to an even size so that the next text starts at an even
  // address. A path almost always takes the one byte: a million of them save 3 MB.
  static size_t LaidSize(std::string_view text) {
    return (HeaderSize(text.size()) + text.size() + 1) & ~size_t{1};
  }
  static void Lay(std::string_view text, char* at) {
    const size_t header = HeaderSize(text.size());
    if (header == 1) {
      at[0] = static_cast<char>(static_cast<unsigned char>(text.size()));
    } else {
      const uint32_t size = static_cast<uint32_t>(text.size());
      at[0] = static_cast<char>(kLongSize);
      std::memcpy(at + 1, &size, sizeof size);
    }
    if (!text.empty()) std::memcpy(at + header, text.data(), text.size());
  }

  // The text laid out in a collection's blocks this name points at; null when it owns its text
  // or is empty.
  const char* LaidText() const { return Owned() ? nullptr : Text(); }
  // Where this name's text is laid out, in a collection's blocks or its own; null when empty.
  const char* LaidForm() const { return Text(); }

  std::string_view view() const {
    const char* at = Text();
    if (!at) return {};
    const unsigned char first = static_cast<unsigned char>(at[0]);
    if (first != kLongSize) return {at + 1, first};
    uint32_t size = 0;
    std::memcpy(&size, at + 1, sizeof size);
    return {at + 1 + sizeof size, size};
  }
  operator std::string_view() const { return view(); }  // NOLINT
  operator std::string() const { return str(); }        // NOLINT
  std::string str() const { return std::string(view()); }
  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const { return view()[i]; }
  char front() const { return view().front(); }
  char back() const { return view().back(); }
  auto begin() const { return view().begin(); }
  auto end() const { return view().end(); }
  bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
  bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
  // A std::string, as from the std::string the name used to be.
  std::string substr(size_t pos, size_t n = std::string_view::npos) const {
    return std::string(view().substr(pos, n));
  }
  size_t find(std::string_view what, size_t pos = 0) const { return view().find(what, pos); }
  size_t find(char what, size_t pos = 0) const { return view().find(what, pos); }
  size_t rfind(char what, size_t pos = std::string_view::npos) const {
    return view().rfind(what, pos);
  }
  int compare(std::string_view other) const { return view().compare(other); }

  friend bool operator==(const RecordName& a, const RecordName& b) { return a.view() == b.view(); }
  friend bool operator==(const RecordName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const RecordName& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const RecordName& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const RecordName& a, const RecordName& b) {
    return a.view() <=> b.view();
  }
  friend auto operator<=>(const RecordName& a, std::string_view b) { return a.view() <=> b; }
  friend std::string operator+(const std::string& a, const RecordName& b) { return a + b.str(); }
  friend std::string operator+(const RecordName& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const RecordName& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const RecordName& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const RecordName& n) {
    return out << n.view();
  }

 private:
  static constexpr unsigned char kLongSize = 255;  // the first byte of a long text's length
  static size_t HeaderSize(size_t size) { return size < kLongSize ? 1 : 1 + sizeof(uint32_t); }

  // Owned texts are laid out the same way in their own block; the low bit tells them apart
  // (laid texts start at even addresses, blocks are aligned).
  bool Owned() const { return (bits_ & 1) != 0; }
  const char* Text() const { return reinterpret_cast<const char*>(bits_ & ~uintptr_t{1}); }
  void Own(std::string_view text) {
    char* block = nullptr;
    if (!text.empty()) {
      block = new char[LaidSize(text)];
      Lay(text, block);
    }
    Clear();
    bits_ = block ? reinterpret_cast<uintptr_t>(block) | 1 : 0;
  }
  void Clear() {
    if (Owned()) delete[] Text();
    bits_ = 0;
  }

  uintptr_t bits_ = 0;  // the laid text's address (low bit set when owned), or 0 when empty
};

static_assert(sizeof(RecordName) == sizeof(void*), "a name takes one word of a record");

}  // namespace bw
