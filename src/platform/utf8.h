// UTF-8 as names and texts meet it: names on this host are bytes, and only some of them are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// The length of the valid UTF-8 sequence that starts at `text[i]` (1 for ASCII), or 0 when the
// byte there starts none: a stray or cut sequence, an overlong form, a surrogate, or a value
// beyond U+10FFFF.
size_t Utf8SequenceLength(std::string_view text, size_t i);

// The code point of the valid sequence of `length` bytes at `text[i]`.
char32_t Utf8CodePoint(std::string_view text, size_t i, size_t length);

bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of `code_point`.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace bw
