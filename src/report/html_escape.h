// Escaping of file and folder names for the HTML the program writes: as page text and attribute
// values, and as the path part of a file:// address.
#pragma once

#include <string>
#include <string_view>

namespace bw {

// & < > " ' as character references, so a name can neither end an attribute nor open a tag.
std::string HtmlEscape(std::string_view text);

// Every byte outside A-Z a-z 0-9 - . _ ~ and "/" as %XX (upper-case hex), so "#", "?", "%",
// spaces, quotes and the bytes of non-ASCII names stay part of the path in an address.
std::string PercentEncodePath(std::string_view path);

}  // namespace bw
