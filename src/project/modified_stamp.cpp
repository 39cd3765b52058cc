#include "project/modified_stamp.h"

#include <cstdio>

namespace bw {
namespace {

constexpr uint64_t kMarker = uint64_t{1} << 63;
constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";

}  // namespace

ModifiedStamp::ModifiedStamp(const ModifiedStamp& other)
    : packed_(other.packed_),
      other_(other.other_ ? std::make_unique<std::string>(*other.other_) : nullptr) {}

ModifiedStamp& ModifiedStamp::operator=(const ModifiedStamp& other) {
  if (this != &other) {
    packed_ = other.packed_;
    other_ = other.other_ ? std::make_unique<std::string>(*other.other_) : nullptr;
  }
  return *this;
}

void ModifiedStamp::Assign(std::string_view text) {
  packed_ = 0;
  other_.reset();
  if (text.empty()) return;
  if (text.size() == kShape.size()) {
    uint64_t digits = 0;
    bool fits = true;
    for (size_t i = 0; i < text.size() && fits; ++i) {
      if (kShape[i] == 'd') {
        fits = text[i] >= '0' && text[i] <= '9';
        digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
      } else {
        fits = text[i] == kShape[i];
      }
    }
    if (fits) {
      packed_ = digits | kMarker;
      return;
    }
  }
  other_ = std::make_unique<std::string>(text);
}

std::string ModifiedStamp::str() const {
  if (other_) return *other_;
  if (packed_ == 0) return {};
  uint64_t d = packed_ & ~kMarker;
  char digits[15];
  for (int i = 13; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + d % 10);
    d /= 10;
  }
  std::string out(kShape);
  for (size_t i = 0, k = 0; i < out.size(); ++i) {
    if (out[i] == 'd') out[i] = digits[k++];
  }
  return out;
}

}  // namespace bw
