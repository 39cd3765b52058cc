/*
 * Turns the popup's slide heights, kept in twips, into pixel rectangles pinned to the bottom-right
 * corner of the available area. The full height in twips is computed once, in the constructor,
 * from the window's outer pixel size.
 */
#include "ui/popup_motion.h"

#include <algorithm>
#include <cmath>

namespace bw {

double PopupMotion::TwipsPerPixel(double logical_dpi) {
  // A non-positive DPI falls back to 15, the value for 96 DPI.
  return logical_dpi > 0 ? 1440.0 / logical_dpi : 15.0;
}

PopupMotion::PopupMotion(const QRect& area, const QSize& surface, const QSize& frame,
                         double twips_per_pixel)
    : area_(area),
      outer_pixels_(surface + frame),
      twips_per_pixel_(twips_per_pixel > 0 ? twips_per_pixel : 15.0),
      full_height_(static_cast<int>(std::lround(outer_pixels_.height() * twips_per_pixel_))) {}

int PopupMotion::HeightAfterSlideIn(int steps) const {
  return std::min(kStartHeight + steps * kSlideInStep, full_height_);
}

int PopupMotion::PixelsOf(int twips) const {
  return static_cast<int>(std::lround(twips / twips_per_pixel_));
}

QRect PopupMotion::OuterRect(int height_twips) const {
  // At least one pixel: 5 twips at 15 per pixel rounds to 0 and is raised to 1.
  const int height = std::max(1, PixelsOf(height_twips));
  const int right = area_.x() + area_.width();
  const int bottom = area_.y() + area_.height();
  // Only the height changes; the width is always the full outer width.
  return QRect(right - outer_pixels_.width(), bottom - height, outer_pixels_.width(), height);
}

}  // namespace bw
