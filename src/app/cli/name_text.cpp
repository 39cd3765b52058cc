/*
 * Makes file names with arbitrary bytes printable. EscapedName walks the name one UTF-8 sequence
 * at a time, escaping controls and bytes that are not UTF-8. PercentEncoded works byte by byte and
 * loses nothing. SetName stores a name in JSON and adds its percent form only where the name is
 * not valid UTF-8. AppendHexByte writes a prefix and two digits from kHex for both escapes.
 */
#include "app/cli/name_text.h"

#include <cstdint>

#include "platform/utf8.h"

namespace bw::cli {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// High nibble first: byte 0x1B with prefix "\\x" gives "\x1B".
void AppendHexByte(std::string& out, unsigned char byte, const char* prefix) {
  out += prefix;
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::string EscapedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // The result n decides the branch below: 1 for a single byte, 0 for a byte that starts no
    // valid sequence, otherwise the length of the sequence.
    const size_t n = Utf8SequenceLength(name, i);
    if (n == 1) {
      switch (byte) {
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            AppendHexByte(out, byte, "\\x");
          } else {
            out += static_cast<char>(byte);
          }
      }
      ++i;
    } else if (n == 0 ||
               (n == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0)) {
      // Not UTF-8, or a C1 control (U+0080..U+009F): each byte as its value.
      const size_t bytes = n == 0 ? 1 : n;
      for (size_t k = 0; k < bytes; ++k) {
        AppendHexByte(out, static_cast<unsigned char>(name[i + k]), "\\x");
      }
      i += bytes;
    } else {
      out.append(name.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string PercentEncoded(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // "/" stays plain, so the separators in a path stay readable.
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      out += c;
    } else {
      AppendHexByte(out, byte, "%");
    }
  }
  return out;
}

void SetName(nlohmann::json& object, const std::string& key, std::string_view name) {
  object[key] = std::string(name);
  // The "_bytes" key is added only for invalid UTF-8: the bytes "caf" then 0xE9 give "caf%E9".
  if (!IsValidUtf8(name)) object[key + "_bytes"] = PercentEncoded(name);
}

}  // namespace bw::cli
