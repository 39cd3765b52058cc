// One document in the tag-block text format of settings and project files: upper-case
// "<NAME>" ... "</NAME>" blocks, one element per line, found by plain substring search.
// Not XML: no attributes, no escaping, no nesting of same-named blocks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/cls_api.h"
#include "storage/value_collection.h"

namespace bw {

class XML_Settings {
 public:
  // A document held in memory only: SetFileName reads nothing and Save writes nothing.
  XML_Settings() = default;
  // A document that reads and writes its file through `api`.
  explicit XML_Settings(clsApi api) : api_(std::move(api)) {}

  const std::string& FileName() const { return file_name_; }
  // Remembers the name and loads the document from it ("" when it cannot be read).
  void SetFileName(const std::string& path);

  // Cuts out the first group of this name, if any, and appends the new one at the end. A value
  // that is already a whole "<NAME>" ... "</NAME>" block is used as it is.
  void InsertGroup(const std::string& name, const std::string& value);
  // Writes the document, without empty lines, to FileName.
  bool Save();
  // Drops every empty line (CR LF separated); lines of blanks stay.
  static std::string RemoveEmptyLines(std::string_view text);
  // The inner texts of the upper-case elements directly inside the first group of this name;
  // nullopt when the group is missing. One character after each element is skipped, so
  // elements written back to back without a line break lose all but the first.
  std::optional<std::vector<std::string>> ExtractBlock(const std::string& name);
  // The exact text of the upper-case Key element inside the first Group (group tag in any
  // letter case); the default when either is missing.
  std::string GetSetting(const std::string& group, const std::string& key,
                         const std::string& default_value) const;
  // Puts the file first in the document's RECENTFILES group and saves the document.
  void UpdateRecent(const std::string& file_name);
  // The RECENTFILES elements; one empty string for an empty group, nullopt for a missing one.
  std::optional<std::vector<std::string>> ExtractRecent();
  // Sets one value inside a group (creating either as needed) and moves the group to the end.
  // Nothing is written to disk until Save.
  void SaveSetting(const std::string& group, const std::string& key, const std::string& value);
  // Group holding the lines of `text` (its own group tags removed) plus the new key element.
  static std::string AddNewValue(const std::string& group, const std::string& key,
                                 const std::string& value, std::string_view text);
  // The elements of `text` as upper-case tag name / exact inner text pairs; the first of a
  // repeated tag wins.
  static ValueCollection SplitBlock(std::string_view text);
  // The text inside the first block of this name less one character at each end, so a
  // block written as tag, CR LF, lines, CR LF, tag gives LF + lines + CR. With ignore_case the
  // tags match in any letter case and the result is upper-cased; "" when the block is missing.
  std::string GetBlock(const std::string& name, bool ignore_case) const;
  // As GetBlock with ignore_case, but only the tags inside the content ("<" up to ">") are
  // upper-cased: SplitBlock then finds elements written in any letter case while their values,
  // such as folder names on hosts where letter case matters, keep theirs.
  std::string GetBlockAnyCase(const std::string& name) const;
  // The exact text between the tags of the first group of this name (tags matched exactly, or
  // in any letter case with ignore_case), nothing dropped; nullopt when the group is missing or
  // its closing tag never follows, as in a file cut short. The view lives as long as the
  // document's contents are not changed.
  std::optional<std::string_view> GroupText(const std::string& name, bool ignore_case) const;
  // Whether an opening tag of this name appears at all, closed or not.
  bool HasOpeningTag(const std::string& name, bool ignore_case) const;
  void SetContents(std::string text) { contents_ = std::move(text); }
  // The document without empty lines.
  std::string GetContents() const { return RemoveEmptyLines(contents_); }
  // Number of elements the last ExtractBlock found (0 before the first).
  size_t MaxElements() const { return max_elements_; }

 private:
  std::optional<clsApi> api_;
  std::string file_name_;
  std::string contents_;
  size_t max_elements_ = 0;
};

}  // namespace bw
