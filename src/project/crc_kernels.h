// The CRC update loops. Registers are the raw running values (before the final XOR).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bw {

// The standard reflected CRC-32 (ISO-HDLC) table: entry i is the CRC of the byte i with no
// initial value or final XOR.
const std::array<uint32_t, 256>& Crc32Table();

// One table lookup per byte: the reference the fast kernel is tested against.
uint32_t Crc32UpdateByTable(uint32_t reg, const uint8_t* data, size_t size);

// The hot loop of every check: ISA-L's folding kernel, same results as the table.
uint32_t Crc32UpdateFast(uint32_t reg, const uint8_t* data, size_t size);

uint16_t Crc16Update(uint16_t reg, const uint8_t* data, size_t size);

}  // namespace bw
