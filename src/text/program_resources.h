// The program's own resources, looked up by resource type and id as the program has always
// addressed them; the language table is the only one the engine needs.
#pragma once

#include <optional>
#include <string>

namespace bw {

inline constexpr char kCustomResourceType[] = "CUSTOM";
inline constexpr int kDefaultLanguageResourceId = 101;

// The resource's bytes, or nullopt when the program carries no resource of that type and id.
std::optional<std::string> ProgramResource(const std::string& type, int id);

}  // namespace bw
