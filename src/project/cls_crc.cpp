/*
 * Computes a CRC-32 or a CRC-16 over bytes, text or a file, keeping one raw register per algorithm
 * and feeding it through the kernel update loops. The Calculate methods call Clear first and so
 * start fresh, while AddBytes and AddString continue the running value. Value() applies the final
 * XOR to the CRC-32 register only. CalculateFile streams the file through the thread's read buffer
 * with ReadFileBlocks.
 */
#include "project/cls_crc.h"

#include <memory>

#include "project/crc_kernels.h"

namespace bw {

std::span<uint8_t> ThreadReadBuffer() {
  // 256 KiB: small enough that a block is still in the cache when the CRC reads it (measured
  // faster than 128 KiB and 1 MiB on a cached 1 GiB file).
  constexpr size_t kSize = size_t{1} << 18;
  // Each thread allocates its buffer once, on its first call, and reuses it afterwards, so threads
  // never share a buffer.
  thread_local std::unique_ptr<uint8_t[]> buffer(new uint8_t[kSize]);
  return {buffer.get(), kSize};
}

int32_t clsCRC::AddBytes(std::span<const uint8_t> bytes) {
  if (crc32_) {
    // The register stays raw between calls, so adding "ab" and then "c" gives the same value as
    // adding "abc".
    reg32_ = Crc32UpdateFast(reg32_, bytes.data(), bytes.size());
  } else {
    reg16_ = Crc16Update(reg16_, bytes.data(), bytes.size());
  }
  return Value();
}

int32_t clsCRC::AddString(std::string_view text) {
  return AddBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void clsCRC::Algorithm(int selector) {
  // Any selector other than kCrc16 picks CRC-32, so 5 selects CRC-32.
  crc32_ = selector != kCrc16;
  Clear();
}

int32_t clsCRC::CalculateBytes(std::span<const uint8_t> bytes) {
  Clear();
  return AddBytes(bytes);
}

std::optional<int32_t> clsCRC::CalculateFile(const std::string& path, FileSystem& fs) {
  Clear();
  auto reader = fs.OpenRead(path);
  if (!reader) return std::nullopt;
  auto st = reader->Stat();
  // A failed Stat, a folder or a zero size all give nullopt, the same as an unopenable file.
  if (!st || st->kind != EntryKind::File || st->size == 0) return std::nullopt;
  FileReadResult r = ReadFileBlocks(*reader, [this](const uint8_t* data, size_t size) {
    AddBytes({data, size});
  });
  // No stop token or expected size is passed, so the read runs until Read returns 0; zero bytes
  // read also counts as empty.
  if (!r.ok || r.bytes == 0) return std::nullopt;
  return Value();
}

int32_t clsCRC::CalculateString(std::string_view text) {
  Clear();
  return AddString(text);
}

int32_t clsCRC::Value() const {
  // After Clear with no input, the CRC-32 value is 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
  return crc32_ ? static_cast<int32_t>(reg32_ ^ 0xFFFFFFFFu) : static_cast<int32_t>(reg16_);
}

void clsCRC::Value(int32_t reg) {
  if (crc32_) {
    reg32_ = static_cast<uint32_t>(reg);
  } else {
    reg16_ = static_cast<uint16_t>(reg);
  }
}

void clsCRC::Clear() {
  reg16_ = 0;
  reg32_ = 0xFFFFFFFFu;
}

}  // namespace bw
