// Letter case set aside for comparing names: two texts that differ only in letter case (in any
// script) get the same key. Used for file extensions, which the user types in one case and the
// disk holds in another.
#pragma once

#include <string>
#include <string_view>

namespace bw {

// The upper-case key of a UTF-8 text under Unicode simple case folding: ASCII letters become
// upper case exactly as ToUpper does, and every other letter is folded the same way, so "é" and
// "É", "s" and "ſ" (long s), "k" and "K" (Kelvin sign) get one key. Bytes that are not valid UTF-8
// are kept as they are.
std::string CaseKey(std::string_view text);

}  // namespace bw
