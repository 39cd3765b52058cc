// File names between the engine (bytes, as the host stores them) and Qt (text). Names in the
// host's file-name encoding go through QFile::decodeName / encodeName; a byte that encoding cannot
// read is carried as a lone surrogate (U+DC80..U+DCFF, one per byte), so a name that is not valid
// UTF-8 comes back byte for byte from a field, a menu or a list, and still shows, with a
// replacement glyph, where the byte is.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace bw {

QString PathToQt(std::string_view path);
std::string PathFromQt(const QString& text);

}  // namespace bw
