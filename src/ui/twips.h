// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

namespace quillora {

// The windows are drawn to sizes in twips; 15 twips make one pixel.
constexpr double kTwipsPerPixel = 15.0;

inline int px(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}
inline QSize pxSize(double width, double height) {
    return {px(width), px(height)};
}
inline QRect pxRect(double left, double top, double width, double height) {
    return {px(left), px(top), px(width), px(height)};
}
inline double twipsOf(int pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace quillora
