// The maker's web pages the program opens, and the product code those pages know it by. They
// live under the reserved domain orvellan.example, so no real site is ever reached by mistake.
#pragma once

namespace bw {

inline constexpr char kMakerHomePage[] = "https://www.orvellan.example/";
inline constexpr char kMakerSupportPage[] = "https://www.orvellan.example/support/";
inline constexpr char kMakerUpdatePage[] = "https://www.orvellan.example/support/update/";
inline constexpr char kProductCode[] = "BRINDLEWICK";

}  // namespace bw
