// Feeds arbitrary text to the settings loader, both as a stored (enciphered) file and as the
// deciphered text itself, and checks that whatever loads is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "storage/app_settings.h"

namespace {

std::vector<std::string> Recent(const bw::SettingsStore& store) {
  std::vector<std::string> out;
  for (const auto& e : store.RecentFiles().getFileList()) out.push_back(e->Value);
  return out;
}

// The format has no escaping: texts holding these cannot survive a write, by design.
bool Writable(std::string_view text) {
  return text.find_first_of("<>\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Never saved: the loaders work on text alone.
  static bw::SettingsStore store("/nonexistent/brindlewick/setting.ini", bw::RealFileSystem());

  store.LoadSettingsFromText(input);
  const bw::AppSettingsRecord first = store.LoadSettingsFromPlainText(input);
  if (!(first == store.AppSettings())) std::abort();
  const std::vector<std::string> recent = Recent(store);
  if (recent.size() > 6) std::abort();

  bool writable = Writable(first.LOGPATH);
  for (const std::string& file : recent) writable = writable && Writable(file);
  if (!writable) return 0;

  // Through the plain text: the cipher's own round trip has its own target and would dominate.
  const bw::AppSettingsRecord second =
      store.LoadSettingsFromPlainText(store.SettingsToPlainText(first));
  if (!(second == first) || Recent(store) != recent) std::abort();
  return 0;
}
