/*
 * Carries out the stamp's copying, clearing, packing and unpacking. Assign compares a text with
 * kShape character by character; a match packs its 14 digits into bits_ with the low bit set,
 * while any other text goes into a new string whose address becomes bits_. str reverses either
 * form, and Clear deletes an owned string. A copy makes its own string, so no two stamps share
 * one.
 */
#include "project/modified_stamp.h"

#include <cstdio>

namespace bw {
namespace {

constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";

}  // namespace

ModifiedStamp::ModifiedStamp(const ModifiedStamp& other) {
  const std::string* text = other.Other();
  bits_ = text ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(new std::string(*text)))
               : other.bits_;
}

ModifiedStamp& ModifiedStamp::operator=(const ModifiedStamp& other) {
  if (this != &other) {
    // The copy allocates first and the move then frees the old text, so a throwing allocation
    // leaves this stamp unchanged.
    ModifiedStamp copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void ModifiedStamp::Clear() {
  delete Other();
  bits_ = 0;
}

void ModifiedStamp::Assign(std::string_view text) {
  Clear();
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
      // Fourteen digits stay below 2^47, so the shift cannot overflow.
      bits_ = digits << 1 | 1;
      return;
    }
  }
  bits_ = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(new std::string(text)));
}

std::string ModifiedStamp::str() const {
  if (const std::string* text = Other()) return *text;
  if (bits_ == 0) return {};
  uint64_t d = bits_ >> 1;
  char digits[15];
  // Filled from the last digit, so leading zeros come back as they were given.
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
