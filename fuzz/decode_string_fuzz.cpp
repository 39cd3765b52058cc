// Feeds arbitrary bytes to the settings decoder (a damaged or hand-edited setting.ini) and checks
// that the stored form of any text reads back as that text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/encrypt_class.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bw::EncryptClass cipher;

  const std::string bytes = bw::EncryptClass::DecodeStr64(input);
  if (bytes.size() > size) std::abort();
  const std::string plain = cipher.DecodeString(input, "QXJ");
  if (plain.size() != bytes.size()) std::abort();

  if (cipher.DecodeString(cipher.EncodeString(input, "QXJ"), "QXJ") != input) std::abort();

  // The armour alone must round-trip at any line width, including widths that get raised to 10.
  const int32_t width = size > 0 ? static_cast<int32_t>(data[0]) - 16 : 68;
  if (bw::EncryptClass::DecodeStr64(bw::EncryptClass::EncodeStr64(input, width)) != input) {
    std::abort();
  }
  return 0;
}
