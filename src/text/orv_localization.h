// Our language-strings component: answers message keys from the last table it was given.
#pragma once

#include <string>

#include "text/language_table.h"
#include "text/localization_component.h"

namespace bw {

class OrvLocalization : public LocalizationComponent {
 public:
  void LoadTable(const std::string& table) override;
  // True when the loaded table holds at least one entry.
  bool ApplyTable() override;
  // A key without an entry answers with the key itself, so a missing text shows up as its key
  // instead of as a blank caption.
  std::string GetText(const std::string& key) const override;

 private:
  LanguageTable table_;
};

}  // namespace bw
