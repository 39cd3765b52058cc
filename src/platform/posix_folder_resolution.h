// How a folder handle resolves a relative path on this host: in one call where the kernel offers
// openat2 (no link, no "..", never outside the folder), else level by level, each level opened
// relative to the one above without following a link. Both give the same answers; tests run
// the handle's cases both ways.
#pragma once

namespace bw {

// Forces the level-by-level way (true) or goes back to the kernel's where it has one (false).
void UseStepwiseResolution(bool stepwise);

}  // namespace bw
