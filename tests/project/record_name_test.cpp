#include "project/record_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace bw {
namespace {

// Names of every length parity, laid out in a shared block or owned, read back exactly; copies
// and moves of a name pointing into a block must not depend on the block afterwards.
TEST(RecordName, EveryTextReadsBackWhetherLaidOrOwned) {
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "ab",
                                          "/d/file.txt",
                                          std::string(1, '\0'),
                                          std::string(254, 'x'),
                                          std::string(255, 'y'),
                                          std::string(256, 'z'),
                                          std::string(70000, 'x'),
                                          "Ärger & Co/日本"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    RecordName owned(text);
    EXPECT_EQ(owned, text);
    EXPECT_EQ(owned.size(), text.size());
    EXPECT_EQ(owned.empty(), text.empty());

    auto block = std::make_unique<char[]>(RecordName::LaidSize(text) + RecordName::LaidSize("z"));
    RecordName::Lay(text, block.get());
    RecordName::Lay("z", block.get() + RecordName::LaidSize(text));  // a neighbour right behind
    RecordName laid;
    laid.PointAt(block.get());
    RecordName next;
    next.PointAt(block.get() + RecordName::LaidSize(text));
    EXPECT_EQ(laid, text);
    EXPECT_EQ(next, "z");

    RecordName copied = laid;
    RecordName moved = std::move(laid);
    RecordName assigned("before");
    assigned = next;
    // Scribbled over before it goes, so a name still pointing into it could not read back right.
    std::fill_n(block.get(), RecordName::LaidSize(text) + RecordName::LaidSize("z"), '\x01');
    block.reset();
    EXPECT_EQ(copied.str(), text);
    EXPECT_EQ(moved.str(), text);
    EXPECT_EQ(assigned.str(), "z");
  }
}

TEST(RecordName, ReadsLikeTheTextItHolds) {
  RecordName n("/data/Photos/a.jpg");
  const std::string as_string = n;
  EXPECT_EQ(as_string, "/data/Photos/a.jpg");
  EXPECT_TRUE(n.starts_with("/data/"));
  EXPECT_EQ(n.substr(6), "Photos/a.jpg");
  EXPECT_EQ(n.find('/', 1), 5u);
  EXPECT_EQ(n.back(), 'g');
  EXPECT_LT(n, RecordName("/data/Photos/b.jpg"));
  EXPECT_EQ("x" + std::string(n), "x/data/Photos/a.jpg");
  n = n.substr(6);  // from a part of itself
  EXPECT_EQ(n, "Photos/a.jpg");
  n = "";
  EXPECT_TRUE(n.empty());
}

}  // namespace
}  // namespace bw
