// Where the summary popup stands and how far each step of its slides moves it. The motion is
// measured in twips (1/1440 inch) so it looks the same at any resolution; the window itself is
// placed in pixels.
#pragma once

#include <QRect>
#include <QSize>

namespace bw {

class PopupMotion {
 public:
  static constexpr int kStartHeight = 90;       // twips shown when the slide-in starts
  static constexpr int kSlideInStep = 10;       // twips per slide-in step
  static constexpr int kSlideOutStep = 5;       // twips per slide-out step: it leaves more slowly
  static constexpr int kSlideOutMinimum = 121;  // the slide-out shrinks while at least this high

  // 1440 twips make an inch and the screen shows `logical_dpi` pixels per inch: 15 twips per
  // pixel at 96 DPI.
  static double TwipsPerPixel(double logical_dpi);

  // `area`: the screen's available area (without taskbars and panels), in pixels; `surface`: the
  // drawing surface's size; `frame`: the window's outer size minus its inner size.
  PopupMotion(const QRect& area, const QSize& surface, const QSize& frame, double twips_per_pixel);

  double TwipsPerPixel() const { return twips_per_pixel_; }
  // Frame and surface together, the height the slide-in ends at, in twips.
  int FullHeight() const { return full_height_; }

  // Slide-in: the height grows by a step, never beyond the full height.
  int HeightAfterSlideIn(int steps) const;
  // Slide-out from `height`: it shrinks by a step while it is at least the minimum.
  static bool KeepsSlidingOut(int height) { return height >= kSlideOutMinimum; }
  static int HeightAfterSlideOut(int height, int steps) { return height - steps * kSlideOutStep; }

  // The window's outer rectangle in pixels at a height in twips: its right edge on the area's
  // right edge and its bottom edge on the area's bottom edge, whatever the height.
  QRect OuterRect(int height_twips) const;
  int PixelsOf(int twips) const;

 private:
  QRect area_;
  QSize outer_pixels_;  // the full window
  double twips_per_pixel_;
  int full_height_;
};

}  // namespace bw
