/*
 * Only the "CUSTOM" resource 101, the built-in default table, exists; any other type or id yields
 * nullopt.
 */
#include "text/program_resources.h"

#include "text/default_language_table.h"

namespace bw {

std::optional<std::string> ProgramResource(const std::string& type, int id) {
  if (type == kCustomResourceType && id == kDefaultLanguageResourceId) {
    return DefaultLanguageTableBytes();
  }
  return std::nullopt;
}

}  // namespace bw
