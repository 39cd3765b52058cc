/*
 * Maps a ProgID text to a new component: only the localization ProgID yields one, any other
 * nullptr.
 */
#include "platform/component_registry.h"

#include "text/orv_localization.h"

namespace bw {

std::unique_ptr<LocalizationComponent> CreateLocalizationComponent(const std::string& prog_id) {
  if (prog_id == kLocalizationProgId) return std::make_unique<OrvLocalization>();
  return nullptr;
}

}  // namespace bw
