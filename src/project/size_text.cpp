/*
 * Formats a byte count using integer hundredths of the chosen unit, then drops zero decimals.
 */
#include "project/size_text.h"

namespace bw {

std::string SizeText(int64_t bytes) {
  if (bytes < 0) return {};
  if (bytes < 1000) return std::to_string(bytes) + " Bytes";
  struct Unit {
    int64_t size;
    const char* name;
  };
  const Unit unit = bytes < 1000000      ? Unit{1000, " KB"}
                    : bytes < 1000000000 ? Unit{1000000, " MB"}
                                         : Unit{1000000000, " GB"};
  // Work in hundredths of the unit with integers, so the rounding is exact.
  const int64_t step = unit.size / 100;
  int64_t hundredths = bytes / step;
  const int64_t rest = bytes % step;
  // Half to even: 1545000 bytes gives step 10000, 154 hundredths and rest 5000, exactly half with
  // 154 even, so "1.54 MB"; 1555000 turns 155 into 156.
  if (rest * 2 > step || (rest * 2 == step && hundredths % 2 == 1)) ++hundredths;
  std::string text = std::to_string(hundredths / 100);
  const int64_t fraction = hundredths % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text + unit.name;
}

}  // namespace bw
