// Feeds arbitrary text (a damaged or hand-edited settings or project file) to the tag-block
// store. Besides not crashing or hanging, every reading operation must agree with a slow, literal
// model of the format that searches an upper-cased copy and steps one character at a time.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/path_style.h"
#include "storage/xml_settings.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
constexpr size_t kNone = std::string::npos;
const char* const kDefault =
    "\x01"
    "default";

void Check(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}
#define CHECK(condition) Check(condition, __LINE__)

struct Located {
  size_t start = kNone;  // kNone when missing
  size_t inner = 0;
  size_t close = 0;
  size_t end = 0;
};

Located ModelLocate(const std::string& subject, const std::string& name, size_t from) {
  const std::string open = "<" + bw::ToUpper(name) + ">";
  const std::string close = "</" + bw::ToUpper(name) + ">";
  Located at;
  const size_t p = subject.find(open, from);
  if (p == kNone) return at;
  const size_t c = subject.find(close, p);
  if (c == kNone) return at;
  at = {p, p + open.size(), c, c + close.size()};
  return at;
}

std::string ModelNextTagName(const std::string& text, size_t pos) {
  const size_t lt = text.find('<', pos);
  if (lt == kNone) return "";
  const size_t gt = text.find('>', lt);
  if (gt == kNone) return "";
  std::string tag;
  for (char c : bw::ToUpper(text.substr(lt, gt - lt + 1))) {
    if (c != '<' && c != '>') tag.push_back(c);
  }
  return tag;
}

// The element walk exactly as described: one character at a time, one skipped after an element.
Pairs ModelScan(const std::string& text, size_t pos) {
  Pairs out;
  while (pos < text.size()) {
    const std::string tag = ModelNextTagName(text, pos);
    const Located at = ModelLocate(text, tag, pos);
    if (at.start != kNone) {
      CHECK(at.close >= at.inner);
      out.emplace_back(tag, text.substr(at.inner, at.close - at.inner));
      pos = at.end;
    }
    ++pos;
  }
  return out;
}

Pairs FirstOfEachKey(const Pairs& pairs) {
  Pairs out;
  std::set<std::string> seen;
  for (const auto& p : pairs) {
    if (p.first.empty() || seen.insert(p.first).second) out.push_back(p);
  }
  return out;
}

bool HasEmptyLine(const std::string& text) {
  return text.find("\r\n\r\n") != kNone || text.rfind("\r\n", 0) == 0 ||
         (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

std::string Word(const std::string& raw) {
  std::string out;
  for (char c : raw) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string name = in.ConsumeRandomLengthString(16);
  const std::string key = in.ConsumeRandomLengthString(16);
  const std::string value = in.ConsumeRandomLengthString(32);
  const bool ignore_case = in.ConsumeBool();
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::string upper = bw::ToUpper(text);

  bw::XML_Settings doc;
  doc.SetContents(text);

  // GetBlock: the located block less one character at each end.
  {
    const Located at = ModelLocate(ignore_case ? upper : text, name, 0);
    std::string expected;
    if (at.start != kNone && at.close >= at.inner + 2) {
      expected = (ignore_case ? upper : text).substr(at.inner + 1, at.close - at.inner - 2);
    }
    CHECK(doc.GetBlock(name, ignore_case) == expected);
    const Located any = ModelLocate(upper, name, 0);
    std::string kept_case;
    if (any.start != kNone && any.close >= any.inner + 2) {
      kept_case = text.substr(any.inner + 1, any.close - any.inner - 2);
      for (size_t lt = kept_case.find('<'); lt != kNone; lt = kept_case.find('<', lt + 1)) {
        const size_t gt = kept_case.find('>', lt);
        const size_t stop = gt == kNone ? kept_case.size() : gt;
        for (size_t i = lt; i < stop; ++i) kept_case[i] = bw::ToUpperAscii(kept_case[i]);
      }
    }
    CHECK(doc.GetBlockAnyCase(name) == kept_case);
  }

  // GetSetting: the exact text of the key element inside the first group.
  {
    const Located group = ModelLocate(upper, name, 0);
    std::string expected = kDefault;
    if (group.start != kNone) {
      const std::string block = text.substr(group.start, group.end - group.start);
      const std::string open = "<" + bw::ToUpper(key) + ">";
      const size_t o = block.find(open);
      if (o != kNone) {
        const size_t c = block.find("</" + bw::ToUpper(key) + ">", o + open.size());
        if (c != kNone) expected = block.substr(o + open.size(), c - o - open.size());
      }
    }
    CHECK(doc.GetSetting(name, key, kDefault) == expected);
  }

  // ExtractBlock: the walk over the first group, starting after its own opening tag.
  {
    const size_t before = doc.MaxElements();
    const Located group = ModelLocate(upper, name, 0);
    const auto values = doc.ExtractBlock(name);
    CHECK(values.has_value() == (group.start != kNone));
    if (values) {
      const std::string block = text.substr(group.start, group.end - group.start);
      std::vector<std::string> expected;
      for (auto& p : ModelScan(block, group.inner - group.start)) expected.push_back(p.second);
      CHECK(*values == expected);
      CHECK(doc.MaxElements() == values->size());
    } else {
      CHECK(doc.MaxElements() == before);
    }
  }

  // SplitBlock: the walk over the whole text, the first of a repeated tag kept.
  {
    Pairs got;
    for (const auto& item : bw::XML_Settings::SplitBlock(text)) {
      got.emplace_back(item->Key, item->Value);
    }
    CHECK(got == FirstOfEachKey(ModelScan(text, 0)));
    bw::XML_Settings::SplitBlock(doc.GetBlock(name, true));
  }

  // RemoveEmptyLines: no empty line is left, nothing else is lost, and a second pass changes
  // nothing.
  {
    const std::string cleaned = bw::XML_Settings::RemoveEmptyLines(text);
    CHECK(!HasEmptyLine(cleaned));
    CHECK(bw::XML_Settings::RemoveEmptyLines(cleaned) == cleaned);
    std::string without_breaks_before, without_breaks_after;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        ++i;
        continue;
      }
      without_breaks_before.push_back(text[i]);
    }
    for (size_t i = 0; i < cleaned.size(); ++i) {
      if (cleaned.compare(i, 2, "\r\n") == 0) {
        ++i;
        continue;
      }
      without_breaks_after.push_back(cleaned[i]);
    }
    CHECK(without_breaks_before == without_breaks_after);
  }

  // InsertGroup: whatever was there, the group is readable afterwards.
  {
    bw::XML_Settings edited;
    edited.SetContents(text);
    edited.InsertGroup(name, value);
    edited.GetBlock(name, true);
    edited.ExtractBlock(name);
    CHECK(!HasEmptyLine(edited.GetContents()));
  }

  // SaveSetting on plain names reads back what was stored, even in a damaged document.
  {
    // Distinct first letters keep the key from ever matching the group's own tags.
    const std::string group = "G" + Word(name);
    const std::string k = "K" + Word(key);
    std::string v;
    for (char c : value) {
      if (c != '<' && c != '\r' && c != '\n') v.push_back(c);
    }
    bw::XML_Settings edited;
    edited.SaveSetting(group, k, v);
    CHECK(edited.GetSetting(group, k, "\x01") == v);
    edited.SaveSetting(group, k + "2", "x");
    edited.SaveSetting(group, k, v + "y");
    CHECK(edited.GetSetting(group, k, "\x01") == v + "y");
    CHECK(edited.GetSetting(group, k + "2", "\x01") == "x");

    bw::XML_Settings damaged;
    damaged.SetContents(text);
    damaged.SaveSetting(group, k, v);
  }
  return 0;
}
