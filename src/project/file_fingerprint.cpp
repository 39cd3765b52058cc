/*
 * Builds the texts files are keyed by: a CRC as hex text and a name's extension as a case key.
 */
#include "project/file_fingerprint.h"

#include <cstdio>

#include "platform/case_fold.h"
#include "platform/path_text.h"
#include "project/cls_crc.h"

namespace bw {

std::string CrcText(std::optional<int32_t> value) {
  if (!value) return "0";
  char buf[16];
  // Going through uint32_t makes a negative CRC print as its 32-bit pattern, so -1 gives
  // "FFFFFFFF".
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint32_t>(*value)));
  return buf;
}

std::string FileCrcText(const std::string& path, FileSystem& fs) {
  clsCRC crc;
  return CrcText(crc.CalculateFile(path, fs));
}

std::string FileExtension(std::string_view name, PathStyle style) {
  auto sep = name.find_last_of(Separator(style));
  std::string_view file = sep == std::string_view::npos ? name : name.substr(sep + 1);
  auto dot = file.find_last_of('.');
  return CaseKey(dot == std::string_view::npos ? file : file.substr(dot + 1));
}

}  // namespace bw
