// Byte counts as people read them: decimal units, at most two decimals.
#pragma once

#include <cstdint>
#include <string>

namespace bw {

// "999 Bytes", "1 KB", "1.54 MB", "2.5 GB": the count in the largest decimal unit it reaches,
// rounded to two decimals (half to even) without trailing zeros. Empty for a negative count.
std::string SizeText(int64_t bytes);

}  // namespace bw
