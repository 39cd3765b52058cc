// CRC-32 (ISO-HDLC, the zip and PNG CRC) or CRC-16/XMODEM over bytes, text or a whole file.
// A check fingerprints every matched file with the CRC-32 of this class.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/stop_token.h"

namespace bw {

class clsCRC {
 public:
  static constexpr int kCrc16 = 0;
  static constexpr int kCrc32 = 1;

  // Feeds bytes into the running value and returns Value().
  int32_t AddBytes(std::span<const uint8_t> bytes);
  int32_t AddString(std::string_view text);
  // 0 selects CRC-16, any other value CRC-32; clears the running value.
  void Algorithm(int selector);
  int Algorithm() const { return crc32_ ? kCrc32 : kCrc16; }
  int32_t CalculateBytes(std::span<const uint8_t> bytes);
  // The CRC of a whole file, streamed through one reused buffer. Empty for a zero-length file
  // and for a file that cannot be read, as callers treat both alike.
  std::optional<int32_t> CalculateFile(const std::string& path, FileSystem& fs);
  int32_t CalculateString(std::string_view text);
  // CRC-32: the register XOR all ones, as a signed 32-bit value; CRC-16: the register.
  int32_t Value() const;
  // Loads the running register of the selected algorithm directly.
  void Value(int32_t reg);
  void Clear();

 private:
  bool crc32_ = true;
  uint32_t reg32_ = 0xFFFFFFFFu;
  uint16_t reg16_ = 0;
};

// How a whole-file read ended.
struct FileReadResult {
  bool ok = false;       // read to the end
  bool stopped = false;  // ended by the stop flag
  int64_t bytes = 0;     // bytes read
  std::string why;       // the reason when not ok
};

// Reads a file block by block through one buffer per thread (never the whole file at once) and
// hands each block to `consume`. Polls `stop` between blocks. With `expected_size` (from the
// open file's status) the read ends once that many bytes came, saving the final empty read;
// callers that pass it compare the status again afterwards to catch a file that grew.
template <typename Consume>
FileReadResult ReadFileBlocks(FileReader& reader, Consume&& consume,
                              const StopToken* stop = nullptr, int64_t expected_size = -1);

// The per-thread read buffer (256 KiB).
std::span<uint8_t> ThreadReadBuffer();

template <typename Consume>
FileReadResult ReadFileBlocks(FileReader& reader, Consume&& consume, const StopToken* stop,
                              int64_t expected_size) {
  FileReadResult result;
  std::span<uint8_t> buffer = ThreadReadBuffer();
  while (expected_size < 0 || result.bytes < expected_size) {
    if (stop && stop->Requested()) {
      result.stopped = true;
      result.why = "stopped";
      return result;
    }
    int64_t n = reader.Read(buffer.data(), buffer.size());
    if (n < 0) {
      result.why = "read failed";
      return result;
    }
    if (n == 0) break;
    consume(buffer.data(), static_cast<size_t>(n));
    result.bytes += n;
  }
  result.ok = true;
  return result;
}

}  // namespace bw
