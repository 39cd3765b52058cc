#include "storage/cls_api.h"

#include <exception>

namespace bw {

std::string clsApi::ApiReadFile(const std::string& path) const {
  try {
    return ReadWholeFile(*fs_, path).value_or(std::string());
  } catch (const std::exception&) {
    // Out of memory on a huge file reads like any other unreadable file.
    return std::string();
  }
}

bool clsApi::apiSaveFile(const std::string& path, std::string_view text, std::string* why) const {
  // The hook's "not busy" call must follow even when the write throws.
  struct BusyScope {
    const std::function<void(bool)>& hook;
    explicit BusyScope(const std::function<void(bool)>& h) : hook(h) {
      if (hook) hook(true);
    }
    ~BusyScope() {
      if (hook) hook(false);
    }
  } busy(busy_hook_);
  try {
    return fs_->WriteFileAtomic(path, text, why);
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
}

}  // namespace bw
