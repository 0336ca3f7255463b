// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace quillora {

// The five small images the skin draws from, built pixel by pixel in memory: no file is read.
struct SkinBitmaps {
    QImage buttonFaces; // 7 x 84: four 7 x 21 faces, normal, hover, pressed, disabled, top down
    QImage comboParts;  // 15 x 18: hover and pressed drop-down backgrounds, the arrow twice
    QImage skinGlyphs;  // 18 x 24: check mark, square and dot, enabled and disabled
    QImage radioFaces;  // 13 x 52: four option circles, normal, hover, pressed, disabled
    QImage headerFaces; // 9 x 20: three 3 x 20 header tiles, normal, hot, pressed

    static SkinBitmaps build();
};

// Where the shapes lie in the bitmaps.
namespace skin {
inline constexpr int kFaceHeight = 21;
inline constexpr QRect kComboHover{0, 0, 4, 18};
inline constexpr QRect kComboPressed{4, 0, 4, 18};
inline constexpr QRect kArrowEnabled{8, 0, 7, 4};
inline constexpr QRect kArrowDisabled{8, 4, 7, 4};
inline constexpr QRect kCheckEnabled{0, 0, 9, 8};
inline constexpr QRect kCheckDisabled{9, 0, 9, 8};
inline constexpr QRect kSquareEnabled{1, 9, 7, 7};
inline constexpr QRect kSquareDisabled{10, 9, 7, 7};
inline constexpr QRect kDotEnabled{2, 18, 5, 5};
inline constexpr QRect kDotDisabled{11, 18, 5, 5};
inline constexpr QRect kCheckHoverStrip{1, 17, 11, 5};
inline constexpr QRect kCheckPressedStrip{1, 30, 11, 5};
inline QRect buttonFace(int state) {
    return {0, kFaceHeight * state, 7, kFaceHeight};
}
inline QRect radioFace(int state) {
    return {0, 13 * state, 13, 13};
}
inline QRect headerFace(int state) {
    return {3 * state, 0, 3, 20};
}
} // namespace skin

} // namespace quillora
