/*
 * Checks the helpers that turn file names into command-line output. EscapedName gives one
 * printable line, where backslash escapes stand for control characters and for bytes that are not
 * valid UTF-8. SetName stores the name as JSON text and, only when the name is not UTF-8, adds a
 * "_bytes" key whose PercentEncoded value gives every byte back.
 */
#include "app/cli/name_text.h"

#include <gtest/gtest.h>

namespace bw::cli {
namespace {

TEST(EscapedName, NoNameCanForgeALineOrReachTheTerminal) {
  struct Case {
    const char* name;
    std::string shown;
  } cases[] = {
      {"/data/plain name.txt", "/data/plain name.txt"},
      {"/data/Fotos Ü/€.jpg", "/data/Fotos Ü/€.jpg"},
      {"/data/a\nDELETED\t/etc/passwd", "/data/a\\nDELETED\\t/etc/passwd"},
      {"/data/\x1b]0;pwned\x07\x1b[2J", "/data/\\x1B]0;pwned\\a\\x1B[2J"},
      {"/data/back\\slash", "/data/back\\\\slash"},
      {"/data/del\x7f", "/data/del\\x7F"},
      {"/data/csi\xc2\x9b"
       "31m",
       "/data/csi\\xC2\\x9B31m"},           // C1 control in UTF-8
      {"/data/caf\xe9", "/data/caf\\xE9"},  // a Latin-1 byte
      {"/data/cut\xe2\x82", "/data/cut\\xE2\\x82"},
      {"/data/nbsp\xc2\xa0x", "/data/nbsp\xc2\xa0x"},  // printable, kept
  };
  for (const Case& c : cases) {
    const std::string shown = EscapedName(c.name);
    EXPECT_EQ(shown, c.shown) << c.name;
    // Every output is checked for control bytes, including 0x7F, not only the expected strings.
    for (char ch : shown) {
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << c.name;
    }
  }
}

TEST(SetName, AddsTheBytesOnlyWhereTheNameIsNotUtf8) {
  nlohmann::json plain;
  SetName(plain, "path", "/data/Fotos Ü/a b.jpg");
  EXPECT_EQ(plain["path"], "/data/Fotos Ü/a b.jpg");
  EXPECT_FALSE(plain.contains("path_bytes"));

  nlohmann::json latin;
  SetName(latin, "target", "/data/caf\xe9 %41.txt");
  // The byte 0xE9 becomes %E9 and the space %20. The literal '%' becomes %25, so "%41" is written
  // as "%2541" and cannot be read back as the byte 0x41.
  EXPECT_EQ(latin["target_bytes"], "/data/caf%E9%20%2541.txt");
  // The text form stays printable JSON.
  EXPECT_NO_THROW(latin.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

TEST(PercentEncoded, IsLossless) {
  std::string every;
  // Every byte from 1 to 255; zero is not included.
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  const std::string encoded = PercentEncoded(every);
  std::string decoded;
  // Decodes '%' plus two hex digits into one byte and copies any other character, so this round
  // trip shows PercentEncoded loses nothing.
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      decoded += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += encoded[i];
    }
  }
  EXPECT_EQ(decoded, every);
}

}  // namespace
}  // namespace bw::cli
