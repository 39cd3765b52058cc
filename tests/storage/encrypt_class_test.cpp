/*
 * Checks EncryptClass in four parts: its base64 armour, with line width and tolerant decoding; its
 * rotor cipher, byte for byte against ReferenceRotors, an independent model kept here, plus pinned
 * outputs and stepping properties; the stored form that EncodeString writes and DecodeString reads
 * back; and the progress hook and key rating. RandomBytes supplies seeded random texts and keys,
 * Hex makes mismatches readable, and SplitCrLf cuts encoded text into lines for the length checks.
 */
#include "storage/encrypt_class.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace bw {
namespace {

// ---------------------------------------------------------------------------------------------
// A second, deliberately plain model of the rotor machine, written the long way (one statement
// per stepping rule, 1-based int arrays) with its own copy of the tables. The production class is
// compared against it on many random texts and keys, so a slip in either one shows up as a
// mismatch.
// ---------------------------------------------------------------------------------------------
class ReferenceRotors {
 public:
  // Copies the wiring rows and the first 16 notch values, then fills Winv so that Winv[r][y] is
  // the column c with W[r][c] == y, which inverts a row only when it holds each of 0 to 15 exactly
  // once.
  ReferenceRotors() {
    const int wiring[16][16] = {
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
    };
    const int notch[17] = {0, 2, 14, 6, 15, 3, 7, 11, 5, 9, 3, 14, 13, 4, 6, 8, 1};
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) W[r][c] = wiring[r][c];
      N[r] = notch[r];
    }
    // Winv by searching each row for the value, rather than by inverting in one pass.
    for (int r = 0; r < 16; ++r) {
      for (int y = 0; y < 16; ++y) {
        for (int c = 0; c < 16; ++c) {
          if (W[r][c] == y) Winv[r][y] = c;
        }
      }
    }
  }

  // An empty key returns the text as it is. Otherwise the rotors are set from the key, and each
  // byte is enciphered at the current settings before every rotor steps, so a byte's output
  // depends on all earlier bytes as well as on the key.
  std::string Encode(const std::string& text, const std::string& key, bool scramble) {
    if (key.empty()) return text;
    Setup(key, scramble);
    std::string out;
    for (char ch : text) {
      int b = static_cast<unsigned char>(ch);
      out.push_back(static_cast<char>(E(b)));
      StepAll();
    }
    return out;
  }

  // D leaves in buf the same stage values that E recorded for the matching plain byte, so StepAll
  // moves the rotors exactly as on the encoding side and the two stay in step.
  std::string Decode(const std::string& text, const std::string& key, bool scramble) {
    if (key.empty()) return text;
    Setup(key, scramble);
    std::string out;
    for (char ch : text) {
      int c = static_cast<unsigned char>(ch);
      out.push_back(static_cast<char>(D(c)));
      StepAll();
    }
    return out;
  }

 private:
  int KeyByte(const std::string& key, int index) {
    // Bytes past the key's end read as 0, so an unscrambled key shorter than 32 bytes acts as if
    // padded with zeros; the cast keeps every key byte in 0 to 255.
    if (index >= static_cast<int>(key.size())) return 0;
    return static_cast<unsigned char>(key[index]);
  }

  void Setup(const std::string& key, bool scramble) {
    // Scrambled set-up: a key-driven shuffle of 0 to 255 through 256 swaps, with j taken modulo
    // 255 so it never reaches 255. L is never 0 here because Encode and Decode return early on an
    // empty key.
    if (scramble) {
      int S[256];
      for (int i = 0; i <= 255; i++) S[i] = i;
      int L = static_cast<int>(key.size());
      int j = 0;
      for (int i = 0; i <= 255; i++) {
        j = (j + S[i] + KeyByte(key, i % L)) % 255;
        int t = S[i];
        S[i] = S[j];
        S[j] = t;
      }
      // S[1..16] give the wirings and S[17..32] the start positions, each byte split into nibbles:
      // the low one serves rotor p, the high one rotor p + 16. For example, S[p] = 0x5A gives
      // sel[p] = 10 and sel[p + 16] = 5.
      for (int p = 1; p <= 16; p++) {
        sel[p] = S[p] % 16;
        sel[p + 16] = S[p] / 16;
        pos[p] = S[p + 16] % 16;
        pos[p + 16] = S[p + 16] / 16;
      }
    } else {
      // Unscrambled set-up: key bytes 1 to 16 give the wirings and bytes 17 to 32 the positions,
      // split into nibbles the same way.
      for (int p = 1; p <= 16; p++) {
        sel[p] = KeyByte(key, p - 1) % 16;
        sel[p + 16] = KeyByte(key, p - 1) / 16;
        pos[p] = KeyByte(key, p + 15) % 16;
        pos[p + 16] = KeyByte(key, p + 15) / 16;
      }
    }
  }

  // Rotor p forward shifts its input by the rotor's position, then reads its wiring row; with x =
  // 3 and pos[p] = 14, the row is read at column 1.
  int F(int p, int x) { return W[sel[p]][(x + pos[p]) % 16]; }
  int B(int p, int y) {
    // B undoes F by finding the column, then taking the position back off. C++ % keeps the sign,
    // so (1 - 14) % 16 is -13, and the correction below turns it into 3, matching F's example.
    int v = (Winv[sel[p]][y] - pos[p]) % 16;
    if (v < 0) v += 16;
    return v;
  }

  int E(int b) {
    // The high nibble passes through rotors 1 to 16 in series and the low nibble through 17 to 32.
    // buf keeps each stage's output for StepAll, and the two last stages form the output byte.
    int x = b / 16;
    for (int p = 1; p <= 16; p++) {
      x = F(p, x);
      buf[p] = x;
    }
    int y = b % 16;
    for (int p = 17; p <= 32; p++) {
      y = F(p, y);
      buf[p] = y;
    }
    return 16 * buf[16] + buf[32];
  }

  // Walks each chain backward from its output nibble, storing each rotor's input as the previous
  // rotor's output, so buf ends as E would have left it.
  int D(int c) {
    buf[16] = c / 16;
    for (int p = 16; p >= 2; p--) buf[p - 1] = B(p, buf[p]);
    int high = B(1, buf[1]);
    buf[32] = c % 16;
    for (int p = 32; p >= 18; p--) buf[p - 1] = B(p, buf[p]);
    int low = B(17, buf[17]);
    return 16 * high + low;
  }

  void Adv(int q) { pos[q] = (pos[q] + 1) % 16; }

  void StepAll() {
    // Odometer stepping: rotor 1 always moves, and each rotor just moved onto its wiring's notch
    // moves the next one. The chain stops at the first rotor not on its notch and never goes past
    // rotor 16; rotors 17 to 32 step the same way below.
    Adv(1);
    for (int p = 1; p <= 15; p++) {
      if (pos[p] == N[sel[p]]) {
        Adv(p + 1);
      } else {
        break;
      }
    }
    Adv(17);
    for (int p = 17; p <= 31; p++) {
      if (pos[p] == N[sel[p]]) {
        Adv(p + 1);
      } else {
        break;
      }
    }
    // Extra steps, each decided by the stage values of the byte just processed. They only read buf
    // and each adds one to a position, so their order does not change the result, and one rotor,
    // such as 17, can move more than once in a single step.
    if (buf[1] == 0) Adv(26);
    if (buf[1] == 0) Adv(23);
    if (buf[17] == 0) Adv(14);
    if (buf[17] == 0) Adv(8);
    if (buf[3] == 0) Adv(21);
    if (buf[18] == 0) Adv(6);
    if (buf[4] == 0 && buf[2] == 0) Adv(28);
    if (buf[12] == 0 && buf[7] == 0) Adv(15);
    if (buf[24] == 0 && buf[20] == 0) Adv(7);
    if (buf[6] == 0 && buf[5] == 0) Adv(31);
    if (buf[20] == 0 && buf[18] == 0) Adv(17);
    if (buf[27] + buf[6] == 8) Adv(25);
    if (buf[19] + buf[10] == 8) Adv(5);
    if (buf[21] + buf[8] == 8) Adv(30);
    if (buf[19] + buf[7] == 8) Adv(9);
    if (buf[7] + buf[4] == 8) Adv(10);
    if (buf[19] + buf[2] == 15) Adv(32);
    if (buf[22] + buf[3] == 15) Adv(16);
    if (buf[21] + buf[6] == 15) Adv(11);
    if (buf[19] + buf[7] == 15) Adv(19);
  }

  // W holds the wiring rows, Winv their inverses and N a notch position for each wiring; sel, pos
  // and buf are indexed by rotor number 1 to 32, leaving index 0 unused.
  int W[16][16];
  int Winv[16][16];
  int N[16];
  int sel[33] = {};
  int pos[33] = {};
  int buf[33] = {};
};

// Draws length bytes from the given engine, so a fixed seed gives the same texts on every run with
// one standard library.
std::string RandomBytes(std::mt19937& rng, size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out(length, '\0');
  for (char& c : out) c = static_cast<char>(byte(rng));
  return out;
}

std::string AllByteValues() {
  std::string out;
  for (int i = 0; i < 256; ++i) out.push_back(static_cast<char>(i));
  return out;
}

// Gives two lowercase hex digits per byte, high nibble first, so mismatched ciphertexts print
// readably.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Always returns at least one line. Text ending in CR LF yields a final empty line, so "ab\r\n"
// gives {"ab", ""} and an empty text gives {""}.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

// ----- Base64 armour -------------------------------------------------------------------------

TEST(EncryptClassBase64, MatchesRfc4648Vectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  // At width 68, none of these is long enough to break a line.
  for (const auto& c : kCases) {
    EXPECT_EQ(EncryptClass::EncodeStr64(c.plain, 68), c.encoded) << c.plain;
    EXPECT_EQ(EncryptClass::DecodeStr64(c.encoded), c.plain) << c.encoded;
  }
  // The two characters that differ between the standard and the URL-safe alphabets.
  EXPECT_EQ(EncryptClass::EncodeStr64("\xfb\xff\xbf", 68), "+/+/");
  // 0xFB 0xFF 0xBF split into the 6-bit values 62, 63, 62 and 63, the two values that map to + and
  // /.
  EXPECT_EQ(EncryptClass::DecodeStr64("+/+/"), "\xfb\xff\xbf");
}

TEST(EncryptClassBase64, BreaksLinesAfterTheGroupThatReachesTheWidth) {
  const struct {
    size_t bytes;
    int32_t width;
    std::vector<size_t> line_lengths;  // the last entry is the text after the final CR LF
  } kCases[] = {
      {50, 68, {68}},          // 16 full groups and a padded one: no break at all
      {51, 68, {68, 0}},       // 17 full groups: the break follows even the last full group
      {52, 68, {68, 4}},       // a padded group after a break is never followed by one
      {102, 68, {68, 68, 0}},  //
      {1000, 68, {68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 44}},
      {9, 10, {12, 0}},       // 4 + 4 + 4 first reaches 10 at the third group
      {30, 16, {16, 16, 8}},  // an exact multiple of 4 breaks when it is reached
      {30, 17, {20, 20, 0}},  // otherwise at the first group past it
  };
  // Each case encodes that many x bytes, three to each group of four characters. For example, 1000
  // bytes make 334 groups, or 1336 characters, which fill 19 lines of 68 and leave 44 after the
  // last CR LF.
  for (const auto& c : kCases) {
    const std::string encoded = EncryptClass::EncodeStr64(std::string(c.bytes, 'x'), c.width);
    std::vector<size_t> lengths;
    for (const std::string& line : SplitCrLf(encoded)) lengths.push_back(line.size());
    EXPECT_EQ(lengths, c.line_lengths) << c.bytes << " bytes at width " << c.width;
  }
}

TEST(EncryptClassBase64, WidthBelowTenIsRaisedToTen) {
  const std::string data(40, 'q');
  const std::string at_ten = EncryptClass::EncodeStr64(data, 10);
  // Every width below 10, down to INT32_MIN, must give the width-10 output, which breaks after 12
  // characters.
  for (int32_t width : {9, 4, 1, 0, -1, INT32_MIN}) {
    EXPECT_EQ(EncryptClass::EncodeStr64(data, width), at_ten) << width;
  }
  // Width 13 first breaks after 16 characters, so a different result shows the width is really
  // used.
  EXPECT_NE(EncryptClass::EncodeStr64(data, 13), at_ten);
}

TEST(EncryptClassBase64, FewerThanFourCharactersDecodeToNothing) {
  // Each of these is under four characters long, so no group can complete.
  for (const char* text : {"", "Z", "Zg", "Zg=", "===", "\r\n"}) {
    EXPECT_EQ(EncryptClass::DecodeStr64(text), "") << text;
  }
}

TEST(EncryptClassBase64, SkipsForeignCharactersAndIgnoresAnIncompleteGroup) {
  const struct {
    const char* encoded;
    const char* decoded;
  } kCases[] = {
      {"Zm9v\r\nYmFy", "foobar"},
      {" Z m 9 v ", "foo"},
      {"Zm9v!Ym*Fy\t", "foobar"},
      {"Zm9vYm", "foo"},    // "Ym" never completes a group
      {"\r\nZg", ""},       // four characters, but only two of the alphabet
      {"Zm8=Zg==", "fof"},  // padding in the middle ends only its own group
      {"Zg=A", "f"},        // "=" in the third place drops two bytes whatever follows
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EncryptClass::DecodeStr64(c.encoded), c.decoded) << c.encoded;
  }
}

TEST(EncryptClassBase64, LineBreaksAnywhereDoNotChangeTheResult) {
  std::mt19937 rng(7);
  const std::string data = RandomBytes(rng, 200);
  const std::string encoded = EncryptClass::EncodeStr64(data, 68);
  ASSERT_EQ(EncryptClass::DecodeStr64(encoded), data);
  // Covers every insertion point, both ends included. 200 bytes encode to lines of 68, 68, 68 and
  // 64 characters, so some insertions split an existing CR LF into \r\r\n\n.
  for (size_t at = 0; at <= encoded.size(); ++at) {
    std::string broken = encoded;
    broken.insert(at, "\r\n");
    ASSERT_EQ(EncryptClass::DecodeStr64(broken), data) << "CR LF at " << at;
  }
  std::string all_broken;
  for (char c : encoded) (all_broken += c) += "\r\n";
  EXPECT_EQ(EncryptClass::DecodeStr64(all_broken), data);
}

TEST(EncryptClassBase64, RoundTripsEveryLengthAndWidth) {
  std::mt19937 rng(11);
  // Lengths 0 to 299 cover all three remainders modulo 3. Width 0 goes through the raise to 10,
  // and at width 1000 none of these texts, at most 400 characters, is broken.
  for (size_t length = 0; length < 300; ++length) {
    const std::string data = RandomBytes(rng, length);
    for (int32_t width : {0, 10, 13, 68, 76, 1000}) {
      ASSERT_EQ(EncryptClass::DecodeStr64(EncryptClass::EncodeStr64(data, width)), data)
          << length << " bytes at width " << width;
    }
  }
}

// ----- Rotor machine -------------------------------------------------------------------------

TEST(EncryptClassRotors, MatchesTheReferenceModelOnRandomInput) {
  // A fixed seed makes any mismatch reproducible; key lengths start at 1 because an empty key
  // leaves the text unchanged and would test nothing.
  std::mt19937 rng(2024);
  std::uniform_int_distribution<size_t> text_length(0, 600);
  std::uniform_int_distribution<size_t> key_length(1, 40);
  ReferenceRotors reference;
  EncryptClass cipher;
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomBytes(rng, text_length(rng));
    const std::string key = RandomBytes(rng, key_length(rng));
    for (bool scramble : {true, false}) {
      const std::string encoded = cipher.PROBAencodeString(text, key, scramble);
      ASSERT_EQ(Hex(encoded), Hex(reference.Encode(text, key, scramble)))
          << "round " << round << " scramble " << scramble;
      // Decoding arbitrary bytes (not only real ciphertext) must agree as well.
      ASSERT_EQ(Hex(cipher.PROBAdecodeString(text, key, scramble)),
                Hex(reference.Decode(text, key, scramble)))
          << "round " << round << " scramble " << scramble;
      ASSERT_EQ(cipher.PROBAdecodeString(encoded, key, scramble), text);
    }
  }
}

TEST(EncryptClassRotors, PinsKnownCiphertexts) {
  // Existing setting.ini files were written with these outputs; the reference model agrees.
  const std::string key32 = "0123456789abcdefghijklmnopqrstuv";
  const struct {
    std::string text;
    std::string key;
    bool scramble;
    const char* hex;
  } kCases[] = {
      {"<SETTINGS>", "QXJ", true, "78c9c4941714fb44973a"},
      {std::string(8, '\0'), "QXJ", true, "86bf13347081c235"},
      {"AUTOCHECK=1", key32, false, "03ce298e7934cb2772809b"},
  };
  EncryptClass cipher;
  ReferenceRotors reference;
  for (const auto& c : kCases) {
    EXPECT_EQ(Hex(cipher.PROBAencodeString(c.text, c.key, c.scramble)), c.hex) << c.text;
    EXPECT_EQ(Hex(reference.Encode(c.text, c.key, c.scramble)), c.hex) << c.text;
  }
  // Its 16 characters, ending in ==, are as many as base64 gives for the 10 cipher bytes pinned
  // above.
  EXPECT_EQ(cipher.EncodeString("<SETTINGS>", "QXJ"), "eMnElBcU+0SXOg==");
  EXPECT_EQ(cipher.DecodeString("eMnElBcU+0SXOg==", "QXJ"), "<SETTINGS>");
}

TEST(EncryptClassRotors, CarriesThroughWholeRotorChainsLikeTheReference) {
  // Random keys almost never line up more than a few rotors on their notches, so build unscrambled
  // keys that make the first step carry through `chain` rotors in both halves.
  const int kNotch[16] = {0, 2, 14, 6, 15, 3, 7, 11, 5, 9, 3, 14, 13, 4, 6, 8};
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> nibble(0, 15);
  EncryptClass cipher;
  ReferenceRotors reference;
  for (int chain = 0; chain <= 16; ++chain) {
    std::string key(32, '\0');
    // Key byte p - 1 packs the wirings of rotor p (low nibble) and rotor p + 16 (high nibble), and
    // key byte p + 15 packs their start positions, as the unscrambled set-up reads them.
    for (int p = 1; p <= 16; ++p) {
      const int sel_p = nibble(rng);
      const int sel_p16 = nibble(rng);
      // Rotor p carries once it has been advanced onto its notch.
      const int pos_p = p < chain ? (kNotch[sel_p] + 15) % 16 : (kNotch[sel_p] + 7) % 16;
      // A rotor before chain starts one below its notch, so the first step lands it there and it
      // carries. The rest start at notch + 7 and land on notch + 8, which does not carry; with
      // notch 14, that is 13 against 5.
      const int pos_p16 = p < chain ? (kNotch[sel_p16] + 15) % 16 : (kNotch[sel_p16] + 7) % 16;
      key[p - 1] = static_cast<char>(sel_p | sel_p16 << 4);
      key[p + 15] = static_cast<char>(pos_p | pos_p16 << 4);
    }
    const std::string text = "AUTOCHECK=1\r\nCHECKDOUBLE=1\r\n";
    const std::string encoded = cipher.PROBAencodeString(text, key, false);
    EXPECT_EQ(Hex(encoded), Hex(reference.Encode(text, key, false))) << "chain " << chain;
    EXPECT_EQ(cipher.PROBAdecodeString(encoded, key, false), text) << "chain " << chain;
  }
}

TEST(EncryptClassRotors, EachStepIsAPermutationOfTheByteValues) {
  // The machine state after a prefix depends on the prefix alone, so for a fixed prefix the next
  // byte must map the 256 values one to one, whatever the prefix was.
  std::mt19937 rng(5);
  EncryptClass cipher;
  // For each prefix, the 256 texts that differ only in their last byte are enciphered: the
  // prefix's output must not change, and the last byte must take all 256 values.
  for (size_t prefix_length : {0, 1, 17, 99, 250}) {
    const std::string prefix = RandomBytes(rng, prefix_length);
    std::set<unsigned char> outputs;
    for (int b = 0; b < 256; ++b) {
      const std::string text = prefix + static_cast<char>(b);
      const std::string encoded = cipher.PROBAencodeString(text, "QXJ", true);
      ASSERT_EQ(encoded.size(), text.size());
      ASSERT_EQ(encoded.substr(0, prefix_length), cipher.PROBAencodeString(prefix, "QXJ", true));
      outputs.insert(static_cast<unsigned char>(encoded.back()));
      ASSERT_EQ(cipher.PROBAdecodeString(encoded, "QXJ", true), text);
    }
    EXPECT_EQ(outputs.size(), 256u) << "after a prefix of " << prefix_length;
  }
}

TEST(EncryptClassRotors, RepeatedBytesEncipherDifferently) {
  EncryptClass cipher;
  for (char repeated : {'\0', 'A', '\xff'}) {
    const std::string encoded = cipher.PROBAencodeString(std::string(1000, repeated), "QXJ", true);
    // Counts equal neighbours among the 999 pairs; an output with no pattern would have about
    // four, far below the limit of 50.
    size_t same_as_previous = 0;
    for (size_t i = 1; i < encoded.size(); ++i) same_as_previous += encoded[i] == encoded[i - 1];
    // A machine that did not step would repeat itself every time; a stepping one rarely does.
    EXPECT_LT(same_as_previous, 50u) << static_cast<int>(repeated);
    EXPECT_GT(std::set<char>(encoded.begin(), encoded.end()).size(), 100u);
  }
}

TEST(EncryptClassRotors, EveryCallStartsFromTheKey) {
  EncryptClass cipher;
  const std::string first = cipher.PROBAencodeString("same text", "QXJ", true);
  // The call with another key and text must leave no state behind, so both the repeat and a fresh
  // object give the first bytes.
  cipher.PROBAencodeString("something else entirely", "other key", true);
  EXPECT_EQ(cipher.PROBAencodeString("same text", "QXJ", true), first);
  EXPECT_EQ(EncryptClass().PROBAencodeString("same text", "QXJ", true), first);
}

TEST(EncryptClassRotors, DifferentKeysGiveDifferentCiphertexts) {
  EncryptClass cipher;
  const std::string text = "<SETTINGS>\r\nAUTOCHECK=1\r\n";
  const std::string under_qxj = cipher.PROBAencodeString(text, "QXJ", true);
  EXPECT_NE(under_qxj, text);
  EXPECT_NE(cipher.PROBAencodeString(text, "QXK", true), under_qxj);
  EXPECT_NE(cipher.PROBAencodeString(text, "QXJ", false), under_qxj);
}

TEST(EncryptClassRotors, ShortUnscrambledKeyCountsMissingBytesAsZero) {
  EncryptClass cipher;
  const std::string text = "settings text";
  const std::string short_key = "abc";
  // 3 key bytes plus 29 zeros make the 32 bytes the unscrambled set-up reads. The scrambled set-up
  // cycles the key through i % L, so padding would change its result.
  const std::string padded_key = short_key + std::string(29, '\0');
  EXPECT_EQ(cipher.PROBAencodeString(text, short_key, false),
            cipher.PROBAencodeString(text, padded_key, false));
  // Bytes past the 32nd play no part in the unscrambled set-up.
  std::mt19937 rng(3);
  const std::string key32 = RandomBytes(rng, 32);
  EXPECT_EQ(cipher.PROBAencodeString(text, key32, false),
            cipher.PROBAencodeString(text, key32 + "tail", false));
}

TEST(EncryptClassRotors, EmptyKeyLeavesTheTextUnchanged) {
  EncryptClass cipher;
  const std::string text = AllByteValues();
  for (bool scramble : {true, false}) {
    // The scramble flag plays no part when the key is empty.
    EXPECT_EQ(cipher.PROBAencodeString(text, "", scramble), text);
    EXPECT_EQ(cipher.PROBAdecodeString(text, "", scramble), text);
  }
}

// ----- Stored form ---------------------------------------------------------------------------

TEST(EncryptClassStoredForm, RoundTripsTextsOfEveryShape) {
  std::mt19937 rng(99);
  std::vector<std::string> texts;
  // Lengths 50, 51, 52 and 102 sit around 51 bytes, the amount that fills exactly one 68-character
  // line.
  for (size_t length : {0, 1, 2, 3, 50, 51, 52, 102, 1000})
    texts.push_back(RandomBytes(rng, length));
  texts.push_back(AllByteValues());
  texts.push_back(AllByteValues() + AllByteValues());
  texts.push_back("<SETTINGS>\r\nAUTOCHECK=1\r\nLOGPATH=/home/user/.config/brindlewick/\r\n");
  EncryptClass cipher;
  for (const std::string& text : texts) {
    const std::string stored = cipher.EncodeString(text, "QXJ");
    EXPECT_EQ(cipher.DecodeString(stored, "QXJ"), text) << text.size() << " bytes";
    EXPECT_EQ(EncryptClass().DecodeString(stored, "QXJ"), text) << "fresh object";
  }
}

TEST(EncryptClassStoredForm, IsDeterministic) {
  const std::string text = "<SETTINGS>\r\nTIMEINTERVAL=10\r\n</SETTINGS>\r\n";
  EncryptClass cipher;
  const std::string stored = cipher.EncodeString(text, "QXJ");
  EXPECT_EQ(cipher.EncodeString(text, "QXJ"), stored);
  EXPECT_EQ(EncryptClass().EncodeString(text, "QXJ"), stored);
}

TEST(EncryptClassStoredForm, WritesLinesOfSixtyEightCharacters) {
  std::mt19937 rng(1);
  EncryptClass cipher;
  for (size_t length : {50, 51, 52, 153, 1000}) {
    // The cipher gives as many bytes as the text, and 51 of them make exactly 68 characters. So
    // 153 bytes fill three lines and end with CR LF, while 1000 bytes leave 31 bytes, 44
    // characters, on the last line.
    const std::string stored = cipher.EncodeString(RandomBytes(rng, length), "QXJ");
    const std::vector<std::string> lines = SplitCrLf(stored);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 68u) << length;
    EXPECT_LE(lines.back().size(), 68u);
    // Whole multiples of 51 bytes fill every line and end with CR LF.
    EXPECT_EQ(length % 51 == 0, lines.back().empty()) << length;
  }
}

TEST(EncryptClassStoredForm, EmptyTextStaysEmpty) {
  EncryptClass cipher;
  EXPECT_EQ(cipher.EncodeString("", "QXJ"), "");
  EXPECT_EQ(cipher.DecodeString("", "QXJ"), "");
}

TEST(EncryptClassStoredForm, WrongKeyDoesNotRevealTheText) {
  EncryptClass cipher;
  const std::string text = "<SETTINGS>\r\nAUTOCHECK=1\r\nCHECKDOUBLE=1\r\n</SETTINGS>\r\n";
  const std::string stored = cipher.EncodeString(text, "QXJ");
  // The plain word must not show in the stored form. No wrong key may give it back, whether it has
  // a changed letter, the other case, or is shorter or longer.
  EXPECT_EQ(stored.find("SETTINGS"), std::string::npos);
  for (const char* wrong : {"QXK", "qxj", "QX", "QXJQ"}) {
    const std::string decoded = cipher.DecodeString(stored, wrong);
    EXPECT_NE(decoded, text) << wrong;
    EXPECT_EQ(decoded.find("SETTINGS"), std::string::npos) << wrong;
  }
}

// ----- Hooks ---------------------------------------------------------------------------------

class RecordingCipher : public EncryptClass {
 public:
  // Records each percentage the cipher reports through the UpdateStatus override.
  void UpdateStatus(int percent) override { calls.push_back(percent); }
  std::vector<int> calls;
};

// Progress comes after every 100 bytes as the share done in whole percent, then a final 0. For 250
// bytes, that is 100 * 100 / 250 = 40, then 80; 300 is never reached. Encoding and decoding must
// report alike.
TEST(EncryptClassProgress, ReportsEveryHundredBytesThenZero) {
  const struct {
    size_t bytes;
    std::vector<int> calls;
  } kCases[] = {
      {0, {0}},
      {99, {0}},
      {100, {100, 0}},
      {250, {40, 80, 0}},
      {1000, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0}},
  };
  for (const auto& c : kCases) {
    RecordingCipher encoder;
    encoder.PROBAencodeString(std::string(c.bytes, 'a'), "QXJ", true);
    EXPECT_EQ(encoder.calls, c.calls) << "encode " << c.bytes;
    RecordingCipher decoder;
    decoder.PROBAdecodeString(std::string(c.bytes, 'a'), "QXJ", true);
    EXPECT_EQ(decoder.calls, c.calls) << "decode " << c.bytes;
  }
}

TEST(EncryptClassKeyQuality, RatesLongerAndMoreMixedKeysHigher) {
  // The expected values fit 4 points per character up to 64, plus 9 for each kind present: lower
  // case, upper case, digits, and a fourth kind that includes '!'. So "aA1!" is 16 + 36, and 17
  // characters already reach the length cap.
  EXPECT_EQ(EncryptClass::KeyQuality(""), 0);
  EXPECT_EQ(EncryptClass::KeyQuality("aaaa"), 16 + 9);
  EXPECT_EQ(EncryptClass::KeyQuality("aA1!"), 16 + 36);
  EXPECT_EQ(EncryptClass::KeyQuality("Abcdefgh12345678!"), 100);
  EXPECT_EQ(EncryptClass::KeyQuality(std::string(40, 'z')), 64 + 9);
  // By that pattern, "QXJ" rates 12 + 9 and "QXJqxj" 24 + 18, while "qxjqxj" has the same length
  // but only one kind, 24 + 9.
  EXPECT_LT(EncryptClass::KeyQuality("QXJ"), EncryptClass::KeyQuality("QXJqxj"));
  EXPECT_LT(EncryptClass::KeyQuality("qxjqxj"), EncryptClass::KeyQuality("QXJqxj"));
}

}  // namespace
}  // namespace bw
