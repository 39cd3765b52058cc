// The settings cipher: a key-driven 32-rotor nibble machine whose output is armoured as Base64 in
// fixed-width CR LF lines. It turns the plain settings text into what setting.ini stores, and back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

// Texts are byte strings; every byte is enciphered as its unsigned value 0..255. The machine state
// lives in the object but is rebuilt from the key at the start of every PROBAencodeString and
// PROBAdecodeString call, so one object may be reused and calls never influence each other.
class EncryptClass {
 public:
  EncryptClass() = default;
  virtual ~EncryptClass() = default;

  // Base64 (RFC 4648 alphabet, "=" padding). After every full 3-byte group that brings the running
  // width to at least `line_length` characters, CR LF follows; a trailing padded group never gets
  // one. A `line_length` below 10 is raised to 10.
  static std::string EncodeStr64(std::string_view data, int32_t line_length);
  // Inverse of EncodeStr64. Fewer than 4 input characters give "". Characters outside the alphabet
  // (CR, LF, blanks, ...) are skipped; "=" counts as a character of its group and, in the third or
  // fourth place, drops two or one of the group's bytes. An incomplete last group is ignored.
  static std::string DecodeStr64(std::string_view data);

  // Progress hook, called with the percentage done after every 100 bytes of a PROBA call and with 0
  // at the end of each. It does nothing here; a subclass may override it to show progress.
  virtual void UpdateStatus(int percent);

  // A rough 0..100 rating of a key: up to 64 points for its length (4 per byte, counting at most 16
  // bytes) plus 9 for each kind of character it mixes (lower case, upper case, digits, anything
  // else).
  static int KeyQuality(std::string_view key);

  // The rotor machine. Output has the length of the input. With `scramble` true the rotor set-up is
  // derived from the key by a byte shuffle; with `scramble` false it is read straight from the
  // first 32 key bytes, and a shorter key counts its missing bytes as 0. An empty key cannot drive
  // the machine: the text is then returned unchanged.
  std::string PROBAencodeString(std::string_view text, std::string_view key, bool scramble);
  std::string PROBAdecodeString(std::string_view text, std::string_view key, bool scramble);

  // The stored form: EncodeStr64(PROBAencodeString(text, key, true), 68), and its inverse.
  std::string EncodeString(std::string_view text, std::string_view key);
  std::string DecodeString(std::string_view text, std::string_view key);

 private:
  static constexpr int kRotors = 32;
  static constexpr int kHalf = 16;  // rotors 1..16 carry the high nibble, 17..32 the low one

  enum class Direction { Encode, Decode };

  std::string Run(std::string_view text, std::string_view key, bool scramble, Direction direction);
  void SetupKey(std::string_view key, bool scramble);
  uint8_t Forward(int rotor, uint8_t nibble) const;
  uint8_t Backward(int rotor, uint8_t nibble) const;
  uint8_t EncodeByte(uint8_t plain);
  uint8_t DecodeByte(uint8_t cipher);
  void Advance(int rotor);
  void Step();

  // Indexed by rotor number 1..32; slot 0 is never used, so the code reads like the rotor
  // numbering.
  std::array<uint8_t, kRotors + 1> sel_{};  // wiring used by each rotor
  std::array<uint8_t, kRotors + 1> pos_{};  // current rotation of each rotor
  std::array<uint8_t, kRotors + 1> buf_{};  // nibble that left each rotor for the last byte
};

}  // namespace bw
