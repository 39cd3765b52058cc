/*
 * Turns settings-file text into a boolean or a 32-bit integer. Both conversions trim blanks and
 * tabs and try the words True and False first. They then fall back on a strict decimal parse,
 * which ParseDecimal splits into sign, whole digits and fraction digits.
 */
#include "storage/setting_value.h"

#include <string>

#include "platform/path_style.h"

namespace bw {
namespace {

// A decimal number split into what the conversions need; no exponent, no thousands separators.
struct DecimalText {
  bool negative = false;
  std::string_view whole;     // integer digits without leading zeros
  std::string_view fraction;  // digits after the point
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Either part may be empty but not both, so "5.", ".5" and "-0" parse while "." and "" do not. Any
// character left over, such as an exponent or an inner blank, rejects the text.
std::optional<DecimalText> ParseDecimal(std::string_view text) {
  DecimalText out;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    out.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::string_view whole = text.substr(0, i);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const size_t start = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fraction = text.substr(start, i - start);
  }
  if (i != text.size() || (whole.empty() && fraction.empty())) return std::nullopt;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  out.whole = whole;
  out.fraction = fraction;
  return out;
}

std::optional<bool> BooleanWord(std::string_view text) {
  const std::string upper = ToUpper(text);
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  return std::nullopt;
}

}  // namespace

std::optional<bool> SettingBoolean(std::string_view text) {
  text = Trim(text);
  if (auto word = BooleanWord(text)) return word;
  const auto number = ParseDecimal(text);
  if (!number) return std::nullopt;
  if (!number->whole.empty()) return true;  // leading zeros are already gone
  // Only the fraction is left to decide: "0.00" is false and "0.01" is true.
  return number->fraction.find_first_not_of('0') != std::string_view::npos;
}

std::optional<int32_t> SettingInt32(std::string_view text) {
  text = Trim(text);
  if (auto word = BooleanWord(text)) return *word ? -1 : 0;
  const auto number = ParseDecimal(text);
  if (!number) return std::nullopt;
  // More than ten digits cannot fit; ten or fewer fit comfortably in 64 bits.
  if (number->whole.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : number->whole) value = value * 10 + (c - '0');
  if (!number->fraction.empty()) {
    // Rounds half to even on the magnitude before the sign is applied: "2.5" gives 2, "3.5" gives
    // 4, "-3.5" gives -4, and "2.51" gives 3 because a nonzero digit after the 5 puts it beyond
    // half.
    const int first = number->fraction.front() - '0';
    const bool beyond_half = number->fraction.find_first_not_of('0', 1) != std::string_view::npos;
    if (first > 5 || (first == 5 && (beyond_half || value % 2 == 1))) ++value;
  }
  if (number->negative) value = -value;
  // The check comes after negation, so "-2147483648" fits while "2147483648" does not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace bw
