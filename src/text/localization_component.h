// The language-strings component: turns message keys into texts from a table the program hands it.
// Callers reach it through these three calls only, so another component can stand in for ours.
#pragma once

#include <string>

namespace bw {

class LocalizationComponent {
 public:
  virtual ~LocalizationComponent() = default;
  // Takes the whole language table as one text and replaces whatever was loaded before.
  virtual void LoadTable(const std::string& table) = 0;
  // Called once right after LoadTable. Callers ignore the result.
  virtual bool ApplyTable() = 0;
  // Never fails: callers use the answer unchecked, so a key without an entry still yields a text.
  virtual std::string GetText(const std::string& key) const = 0;
};

}  // namespace bw
