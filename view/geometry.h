#pragma once
// Twips to pixels. The model keeps geometry in twips, 15 to the pixel at 96 dpi.
#include <QRect>
#include <cmath>

#include "model/model.h"

namespace kd::view {

inline int toPixels(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }

// Where a widget is painted: each edge rounded to the nearest pixel, so two
// boxes that touch in twips touch on screen.
inline QRect pixelRect(const Rect& r) {
    const int l = toPixels(r.left), t = toPixels(r.top);
    return {l, t, toPixels(r.right()) - l, toPixels(r.bottom()) - t};
}

// An area to repaint: rounded outward, so it holds pixelRect() of anything
// inside it.
inline QRect pixelRectOutward(const Rect& r) {
    const double k = kTwipsPerPixel;
    const int l = static_cast<int>(std::floor(r.left / k)), t = static_cast<int>(std::floor(r.top / k));
    const int rr = static_cast<int>(std::ceil(r.right() / k)), b = static_cast<int>(std::ceil(r.bottom() / k));
    return {l, t, rr - l, b - t};
}

inline constexpr int kClientWidthPx = kClientWidth / kTwipsPerPixel;    // 703
inline constexpr int kClientHeightPx = kClientHeight / kTwipsPerPixel;  // 666

}  // namespace kd::view
