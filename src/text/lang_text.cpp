/*
 * Turns message keys into texts through the process's Language, trimming spaces, and builds the
 * application name and title from the "TXT_APPNAME" entry. It also fills placeholders and decodes
 * table bytes before they are loaded. BytesToText is the step between ProgramResource and the
 * component, and ShowMessage supplies the title when the caller gives none.
 */
#include "text/lang_text.h"

#include <cstdint>
#include <string_view>

#include "platform/component_registry.h"
#include "platform/utf8.h"
#include "text/language.h"
#include "text/localization_component.h"

namespace bw {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::string_view kAppPlaceholder = "%APP%";

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string BytesToText(const std::string& bytes) {
  // A zero second byte is what marks UTF-16LE here: "K," stored that way is 4B 00 2C 00.
  if (bytes.size() < 2 || bytes[1] != '\0') return bytes;
  // Integer division drops an odd last byte.
  const size_t units = bytes.size() / 2;
  auto unit_at = [&bytes](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  std::string text;
  // Each unit yields at least one UTF-8 byte, so this is a lower bound.
  text.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char32_t unit = unit_at(i);
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unit_at(i + 1))) {
      // A pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are
      // consumed.
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // A low surrogate alone, or a high one not followed by a low one (also at the very end).
      AppendUtf8(text, kReplacementCharacter);
    } else {
      AppendUtf8(text, unit);
    }
  }
  return text;
}

bool LanguageComponentAvailable() {
  // Create and release at once: whether it can be created is all start-up needs to know.
  return CreateLocalizationComponent(kLocalizationProgId) != nullptr;
}

void LoadLanguage(int resource_id) {
  ProcessLanguage().LoadResource(resource_id);
}

std::string LangText(const std::string& key) {
  std::string text = ProcessLanguage().GetText(key);
  // Only spaces are trimmed, not tabs; "  Save  " gives first 2, last 5, so "Save", and an
  // all-space text gives "".
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string AppName() {
  return LangText("TXT_APPNAME");
}

std::string AppTitle() {
  return "Orvellan " + AppName();
}

std::string ReplacePlaceholder(std::string_view text, std::string_view mark,
                               std::string_view value) {
  // An empty mark would match at every position without advancing, so the text comes back
  // unchanged.
  if (mark.empty()) return std::string(text);
  std::string result;
  size_t from = 0;
  // The search restarts after the replaced mark in the source, so a value that contains the mark
  // is never replaced again.
  for (size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, from)) {
    result.append(text, from, at - from);
    result += value;
    from = at + mark.size();
  }
  result.append(text, from, std::string_view::npos);
  return result;
}

std::string ReplaceAppName(const std::string& text) {
  return ReplacePlaceholder(text, kAppPlaceholder, AppName());
}

MessageAnswer ShowMessage(Prompter& prompter, const std::string& prompt, const std::string& title,
                          MessageButtons buttons, MessageIcon icon) {
  return prompter.Show(prompt, title.empty() ? AppTitle() : title, buttons, icon);
}

}  // namespace bw
