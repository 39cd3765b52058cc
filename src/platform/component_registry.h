// Creates the program's outside components by their ProgID text, so start-up can ask whether a
// component is present exactly the way it will later be created.
#pragma once

#include <memory>
#include <string>

namespace bw {

class LocalizationComponent;

inline constexpr char kLocalizationProgId[] = "orvLanguage.orvLocalization";

// A new language-strings component for `prog_id`, or nullptr when no component is known by that
// name.
std::unique_ptr<LocalizationComponent> CreateLocalizationComponent(const std::string& prog_id);

}  // namespace bw
