#include "storage/encrypt_class.h"

#include <cstddef>

namespace bw {
namespace {

using Row = std::array<uint8_t, 16>;
using Table = std::array<Row, 16>;

// Sixteen rotor wirings, each a permutation of the nibbles 0..15. These values are part of the
// stored file format: changing one makes every existing setting.ini unreadable.
constexpr Table kWiring = {{
    {12, 8, 9, 1, 2, 4, 10, 13, 11, 3, 0, 15, 7, 6, 14, 5},
    {4, 0, 10, 11, 3, 14, 9, 8, 13, 1, 2, 7, 5, 6, 12, 15},
    {0, 12, 15, 2, 4, 3, 9, 13, 1, 10, 8, 11, 14, 5, 7, 6},
    {7, 6, 8, 5, 0, 9, 3, 2, 1, 10, 15, 11, 14, 4, 13, 12},
    {11, 13, 4, 3, 9, 10, 5, 1, 8, 12, 6, 14, 7, 15, 2, 0},
    {14, 3, 4, 1, 0, 10, 5, 11, 2, 15, 6, 8, 12, 13, 9, 7},
    {1, 5, 11, 12, 6, 4, 15, 0, 7, 3, 14, 9, 13, 8, 10, 2},
    {5, 3, 11, 13, 2, 1, 12, 10, 0, 4, 7, 6, 14, 8, 15, 9},
    {11, 3, 10, 5, 1, 14, 12, 13, 15, 2, 7, 8, 6, 0, 9, 4},
    {1, 2, 6, 0, 15, 5, 13, 3, 14, 4, 10, 12, 9, 11, 8, 7},
    {12, 11, 13, 3, 2, 14, 9, 4, 1, 10, 8, 7, 0, 6, 5, 15},
    {3, 10, 4, 5, 0, 9, 6, 8, 7, 11, 12, 13, 2, 15, 14, 1},
    {7, 0, 9, 8, 3, 10, 13, 1, 11, 4, 2, 12, 6, 14, 5, 15},
    {5, 11, 4, 3, 2, 0, 12, 1, 15, 14, 6, 10, 9, 13, 7, 8},
    {3, 2, 1, 10, 11, 9, 15, 4, 5, 14, 13, 0, 6, 7, 12, 8},
    {2, 6, 13, 0, 15, 14, 12, 9, 8, 11, 3, 10, 5, 7, 4, 1},
}};

// Rotation at which a rotor carries into the next one, by wiring number.
constexpr Row kNotch = {0, 2, 14, 6, 15, 3, 7, 11, 5, 9, 3, 14, 13, 4, 6, 8};

constexpr bool EveryRowIsPermutation(const Table& table) {
  for (const Row& row : table) {
    unsigned seen = 0;
    for (uint8_t v : row) {
      if (v > 15) return false;
      seen |= 1u << v;
    }
    if (seen != 0xFFFFu) return false;
  }
  return true;
}
static_assert(EveryRowIsPermutation(kWiring), "a rotor wiring must be a permutation");

constexpr Table Invert(const Table& table) {
  Table inverse{};
  for (size_t r = 0; r < table.size(); ++r) {
    for (size_t c = 0; c < table[r].size(); ++c) inverse[r][table[r][c]] = static_cast<uint8_t>(c);
  }
  return inverse;
}
constexpr Table kInverse = Invert(kWiring);

// The irregular stepping driven by the nibbles of the last byte, tested in this order: a rule's
// advance can change what a later rule's rotor position is, so the order is part of the format.
enum class Test { BothZero, SumIs };
struct StepRule {
  Test test;
  int first;   // rotor whose buf nibble is tested
  int second;  // second rotor tested (the same as `first` for a one-rotor test)
  int sum;     // only for SumIs
  int advance;
};
constexpr std::array<StepRule, 20> kStepRules = {{
    {Test::BothZero, 1, 1, 0, 26},   {Test::BothZero, 1, 1, 0, 23},
    {Test::BothZero, 17, 17, 0, 14}, {Test::BothZero, 17, 17, 0, 8},
    {Test::BothZero, 3, 3, 0, 21},   {Test::BothZero, 18, 18, 0, 6},
    {Test::BothZero, 4, 2, 0, 28},   {Test::BothZero, 12, 7, 0, 15},
    {Test::BothZero, 24, 20, 0, 7},  {Test::BothZero, 6, 5, 0, 31},
    {Test::BothZero, 20, 18, 0, 17}, {Test::SumIs, 27, 6, 8, 25},
    {Test::SumIs, 19, 10, 8, 5},     {Test::SumIs, 21, 8, 8, 30},
    {Test::SumIs, 19, 7, 8, 9},      {Test::SumIs, 7, 4, 8, 10},
    {Test::SumIs, 19, 2, 15, 32},    {Test::SumIs, 22, 3, 15, 16},
    {Test::SumIs, 21, 6, 15, 11},    {Test::SumIs, 19, 7, 15, 19},
}};

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kSkip = -1;
constexpr int8_t kPad = -2;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = kSkip;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  table[static_cast<unsigned char>('=')] = kPad;
  return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

uint8_t ByteAt(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]);
}

}  // namespace

std::string EncryptClass::EncodeStr64(std::string_view data, int32_t line_length) {
  if (line_length < 10) line_length = 10;
  std::string out;
  if (data.empty()) return out;
  const size_t groups = data.size() / 3;
  const size_t breaks = groups * 4 / static_cast<size_t>(line_length);
  out.reserve((groups + 1) * 4 + breaks * 2);

  int32_t width = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t i = g * 3;
    const uint32_t v = (uint32_t{ByteAt(data, i)} << 16) | (uint32_t{ByteAt(data, i + 1)} << 8) |
                       ByteAt(data, i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
    width += 4;
    if (width >= line_length) {
      out += "\r\n";
      width = 0;
    }
  }

  const size_t rest = data.size() - groups * 3;
  if (rest > 0) {
    const size_t i = groups * 3;
    uint32_t v = uint32_t{ByteAt(data, i)} << 16;
    if (rest == 2) v |= uint32_t{ByteAt(data, i + 1)} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string EncryptClass::DecodeStr64(std::string_view data) {
  std::string out;
  if (data.size() < 4) return out;
  out.reserve(data.size() / 4 * 3);

  std::array<uint8_t, 4> quad{};
  std::array<bool, 4> padded{};
  int filled = 0;
  for (char ch : data) {
    const int8_t v = kDecode[static_cast<unsigned char>(ch)];
    if (v == kSkip) continue;
    // "=" counts as a zero digit; where it sits decides how many of the group's bytes are kept.
    quad[filled] = v == kPad ? 0 : static_cast<uint8_t>(v);
    padded[filled] = v == kPad;
    if (++filled < 4) continue;
    filled = 0;

    const uint32_t bits =
        (uint32_t{quad[0]} << 18) | (uint32_t{quad[1]} << 12) | (uint32_t{quad[2]} << 6) | quad[3];
    const int keep = padded[2] ? 1 : padded[3] ? 2 : 3;
    out += static_cast<char>((bits >> 16) & 0xFF);
    if (keep >= 2) out += static_cast<char>((bits >> 8) & 0xFF);
    if (keep >= 3) out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

void EncryptClass::UpdateStatus(int /*percent*/) {}

int EncryptClass::KeyQuality(std::string_view key) {
  bool lower = false;
  bool upper = false;
  bool digit = false;
  bool other = false;
  for (char ch : key) {
    if (ch >= 'a' && ch <= 'z') {
      lower = true;
    } else if (ch >= 'A' && ch <= 'Z') {
      upper = true;
    } else if (ch >= '0' && ch <= '9') {
      digit = true;
    } else {
      other = true;
    }
  }
  const int length_points = static_cast<int>(key.size() < 16 ? key.size() : 16) * 4;
  const int kinds = int{lower} + int{upper} + int{digit} + int{other};
  return length_points + kinds * 9;
}

std::string EncryptClass::PROBAencodeString(std::string_view text, std::string_view key,
                                            bool scramble) {
  return Run(text, key, scramble, Direction::Encode);
}

std::string EncryptClass::PROBAdecodeString(std::string_view text, std::string_view key,
                                            bool scramble) {
  return Run(text, key, scramble, Direction::Decode);
}

std::string EncryptClass::EncodeString(std::string_view text, std::string_view key) {
  return EncodeStr64(PROBAencodeString(text, key, true), 68);
}

std::string EncryptClass::DecodeString(std::string_view text, std::string_view key) {
  return PROBAdecodeString(DecodeStr64(text), key, true);
}

std::string EncryptClass::Run(std::string_view text, std::string_view key, bool scramble,
                              Direction direction) {
  // The shuffle divides by the key length, so an empty key has no machine to run; handing the
  // text back unchanged keeps encode and decode inverse to each other and loses nothing.
  if (key.empty()) {
    UpdateStatus(0);
    return std::string(text);
  }
  SetupKey(key, scramble);

  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t in = ByteAt(text, i);
    const uint8_t result = direction == Direction::Encode ? EncodeByte(in) : DecodeByte(in);
    out[i] = static_cast<char>(result);
    Step();
    const size_t done = i + 1;
    if (done % 100 == 0) UpdateStatus(static_cast<int>(done * 100 / text.size()));
  }
  UpdateStatus(0);
  return out;
}

void EncryptClass::SetupKey(std::string_view key, bool scramble) {
  // Two bytes drive the set-up of each rotor pair: `low_byte` for rotors p and p + 16's wiring,
  // `high_byte` for their starting rotations.
  std::array<uint8_t, 256> s{};
  if (scramble) {
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i);
    // The modulus 255 (not 256) is what existing files were written with; keep it.
    unsigned j = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      j = (j + s[i] + ByteAt(key, i % key.size())) % 255;
      std::swap(s[i], s[j]);
    }
  } else {
    // Straight from the key: byte p - 1 plays the part of s[p]; a short key counts as 0-padded.
    for (size_t p = 1; p <= kRotors; ++p) s[p] = p - 1 < key.size() ? ByteAt(key, p - 1) : 0;
  }
  for (int p = 1; p <= kHalf; ++p) {
    sel_[p] = s[p] % 16;
    sel_[p + kHalf] = s[p] / 16;
    pos_[p] = s[p + kHalf] % 16;
    pos_[p + kHalf] = s[p + kHalf] / 16;
  }
  buf_.fill(0);
}

uint8_t EncryptClass::Forward(int rotor, uint8_t nibble) const {
  return kWiring[sel_[rotor]][(nibble + pos_[rotor]) & 15];
}

uint8_t EncryptClass::Backward(int rotor, uint8_t nibble) const {
  return static_cast<uint8_t>((kInverse[sel_[rotor]][nibble] + 16 - pos_[rotor]) & 15);
}

uint8_t EncryptClass::EncodeByte(uint8_t plain) {
  uint8_t x = plain >> 4;
  for (int p = 1; p <= kHalf; ++p) buf_[p] = x = Forward(p, x);
  uint8_t y = plain & 15;
  for (int p = kHalf + 1; p <= kRotors; ++p) buf_[p] = y = Forward(p, y);
  return static_cast<uint8_t>(buf_[kHalf] << 4 | buf_[kRotors]);
}

uint8_t EncryptClass::DecodeByte(uint8_t cipher) {
  // Walks the rotors backwards and leaves buf_ exactly as EncodeByte would have for the plain
  // byte, so both directions step their rotors alike.
  buf_[kHalf] = cipher >> 4;
  for (int p = kHalf; p >= 2; --p) buf_[p - 1] = Backward(p, buf_[p]);
  const uint8_t high = Backward(1, buf_[1]);
  buf_[kRotors] = cipher & 15;
  for (int p = kRotors; p >= kHalf + 2; --p) buf_[p - 1] = Backward(p, buf_[p]);
  const uint8_t low = Backward(kHalf + 1, buf_[kHalf + 1]);
  return static_cast<uint8_t>(high << 4 | low);
}

void EncryptClass::Advance(int rotor) {
  pos_[rotor] = (pos_[rotor] + 1) & 15;
}

void EncryptClass::Step() {
  // Odometer stepping within each half: a rotor standing on its notch carries into the next.
  for (int first : {1, kHalf + 1}) {
    Advance(first);
    for (int p = first; p < first + kHalf - 1; ++p) {
      if (pos_[p] != kNotch[sel_[p]]) break;
      Advance(p + 1);
    }
  }
  for (const StepRule& rule : kStepRules) {
    const int a = buf_[rule.first];
    const int b = buf_[rule.second];
    const bool holds = rule.test == Test::BothZero ? (a == 0 && b == 0) : (a + b == rule.sum);
    if (holds) Advance(rule.advance);
  }
}

}  // namespace bw
