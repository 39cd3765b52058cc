// File names in what the command line prints. A name may hold any byte but "/" and NUL: a line
// break would forge a whole line of output, an escape sequence would reach the terminal, and bytes
// that are not UTF-8 cannot be named in JSON text. Text output escapes them; JSON adds the bytes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace bw::cli {

// The name with C-style escapes, as `ls -b` and `find -printf %p` show names: "\\" for a
// backslash, "\n", "\t", "\r" and the like for their controls, "\xHH" for every other control
// character (C0, DEL, and C1 written in UTF-8, which some terminals obey) and for every byte that
// is not part of valid UTF-8. Printable text, in any script, stays as it is.
std::string EscapedName(std::string_view name);

// The name's bytes with everything but letters, digits, "-", ".", "_", "~" and "/" as "%HH":
// lossless, and readable where the name is.
std::string PercentEncoded(std::string_view name);

// Sets `key` of `object` to the name (invalid bytes shown as U+FFFD), and, where the name is not
// valid UTF-8, `key` + "_bytes" to PercentEncoded(name), from which the exact name comes back.
void SetName(nlohmann::json& object, const std::string& key, std::string_view name);

}  // namespace bw::cli
