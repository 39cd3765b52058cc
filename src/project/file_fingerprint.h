// The texts a check keys files by: the CRC text of a file and the extension of a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/path_style.h"

namespace bw {

// Upper-case hexadecimal without leading zeros; an empty value (empty or unreadable file) is "0".
std::string CrcText(std::optional<int32_t> value);

// The CRC-32 text of a file ("0" when it is empty or cannot be read).
std::string FileCrcText(const std::string& path, FileSystem& fs);

// The text after the last "." of the file-name part, as its CaseKey (ASCII upper-cased, other
// letters folded alike); the whole file name's key when it has no ".". Only the file-name part
// counts, so a dot in a folder name cannot make a file without extension look like one.
std::string FileExtension(std::string_view name, PathStyle style = NativePathStyle());

}  // namespace bw
