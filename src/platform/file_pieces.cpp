/*
 * Reads a file through FileSystem in pieces of kFilePieceSize bytes handed to a callback;
 * ReadWholeFile appends every piece to one string, reserved once from the open file's size.
 */
#include <memory>

#include "platform/file_system.h"

namespace bw {

bool ReadFileInPieces(FileSystem& fs, const std::string& path,
                      const std::function<bool(std::string_view piece)>& take, std::string* why,
                      const std::function<void(int64_t size)>& sized) {
  auto reader = fs.OpenRead(path, why);
  if (!reader) return false;
  if (sized) {
    // A reader whose status cannot be read just skips sized.
    if (auto st = reader->Stat()) sized(st->size);
  }
  // Not a vector: it would clear every byte before the first read overwrites it.
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kFilePieceSize]);
  for (;;) {
    const int64_t n = reader->Read(buffer.get(), kFilePieceSize);
    if (n < 0) {
      if (why) *why = "read failed";
      return false;
    }
    // Zero bytes ends the file, so an empty file succeeds without calling take.
    if (n == 0) return true;
    if (!take(std::string_view(reinterpret_cast<const char*>(buffer.get()),
                               static_cast<size_t>(n)))) {
      // take stopping early is success, not a failure.
      return true;
    }
  }
}

std::optional<std::string> ReadWholeFile(FileSystem& fs, const std::string& path,
                                         std::string* why) {
  std::string out;
  const auto keep = [&out](std::string_view piece) {
    out.append(piece);
    return true;
  };
  const auto make_room = [&out](int64_t size) {
    // Zero or negative sizes reserve nothing; appending still grows the string.
    if (size > 0) out.reserve(static_cast<size_t>(size));
  };
  if (!ReadFileInPieces(fs, path, keep, why, make_room)) return std::nullopt;
  return out;
}

}  // namespace bw
