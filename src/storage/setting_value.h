// How a value read from the settings file becomes a boolean or a 32-bit number. The file has
// always been read with the lenient conversions of the first Windows version ("-1" and "True"
// both mean on), and files written by it must keep their meaning.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace bw {

// "True"/"False" in any letter case, or a decimal number ("1", "-1", " 0 ", "2.5"): true when
// the number is not zero. nullopt for anything else, which callers treat like a missing key.
std::optional<bool> SettingBoolean(std::string_view text);

// A decimal number rounded half to even to a whole number, or "True" (-1) / "False" (0).
// nullopt for anything else and for numbers outside the 32-bit range.
std::optional<int32_t> SettingInt32(std::string_view text);

}  // namespace bw
