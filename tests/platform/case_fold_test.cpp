#include "platform/case_fold.h"

#include <gtest/gtest.h>

#include "project/file_fingerprint.h"

namespace bw {
namespace {

TEST(CaseKey, TextsDifferingOnlyInLetterCaseShareAKey) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"jpg", "JPG", true},
      {"é", "É", true},
      {"straße", "STRASSE", false},  // a full folding would match these; a simple one does not
      {"ſ", "s", true},              // long s
      {"K", "k", true},              // Kelvin sign
      {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
      {"ς", "σ", true},  // final sigma
      {"дом", "ДОМ", true},
      {"a", "b", false},
      {"é", "e", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaseKey(c.a) == CaseKey(c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(CaseKey, KeepsAsciiUpperCaseAndBytesThatAreNotUtf8) {
  EXPECT_EQ(CaseKey("Gif"), "GIF");
  EXPECT_EQ(CaseKey("tar-1_x"), "TAR-1_X");
  const std::string broken =
      "a\xff\xc3(b\xed\xa0\x80";  // a stray byte, a cut sequence, a surrogate
  EXPECT_EQ(CaseKey(broken), "A\xff\xc3(B\xed\xa0\x80");
}

TEST(CaseKey, MatchesExtensionsTheWayTheCheckDoes) {
  EXPECT_EQ(FileExtension("/data/Été/photo.JPÉG"), CaseKey("jpég"));
  EXPECT_EQ(FileExtension("/data/a.b/README"), CaseKey("readme"));
}

}  // namespace
}  // namespace bw
