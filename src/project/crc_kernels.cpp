/*
 * Builds both 256-entry lookup tables at compile time and provides update loops over raw
 * registers: a table-driven CRC-32, a library-backed CRC-32 expected to give the same results, and
 * a table-driven CRC-16. Callers hold the register and apply any final XOR themselves.
 */
#include "project/crc_kernels.h"

#include <isa-l/crc.h>

namespace bw {
namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Right shifts process the byte least significant bit first, as the reflected form requires.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    // CRC-16 is processed most significant bit first: the byte starts in the high half of 16 bits
    // and shifts left, and bits above 16 are masked off afterwards.
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021u : c << 1;
    t[i] = static_cast<uint16_t>(c & 0xFFFF);
  }
  return t;
}

constexpr auto kCrc32Table = MakeCrc32Table();
constexpr auto kCrc16Table = MakeCrc16Table();

}  // namespace

const std::array<uint32_t, 256>& Crc32Table() {
  return kCrc32Table;
}

uint32_t Crc32UpdateByTable(uint32_t reg, const uint8_t* data, size_t size) {
  // The index is the register's low byte XOR the data byte.
  for (size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ kCrc32Table[(reg ^ data[i]) & 0xFF];
  return reg;
}

uint32_t Crc32UpdateFast(uint32_t reg, const uint8_t* data, size_t size) {
  // ISA-L takes and returns the finished CRC (register XOR all ones).
  if (size == 0) return reg;
  // The library takes and returns finished values, so the register is inverted on the way in and
  // on the way out.
  return ~crc32_gzip_refl(~reg, data, size);
}

uint16_t Crc16Update(uint16_t reg, const uint8_t* data, size_t size) {
  uint32_t r = reg;
  for (size_t i = 0; i < size; ++i) {
    // The index is the register's high byte XOR the data byte; the mask keeps r within 16 bits.
    r = ((r << 8) ^ kCrc16Table[((r >> 8) ^ data[i]) & 0xFF]) & 0xFFFF;
  }
  return static_cast<uint16_t>(r);
}

}  // namespace bw
