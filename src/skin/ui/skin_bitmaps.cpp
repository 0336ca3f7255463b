// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/ui/skin_bitmaps.h"

#include "skin/ui/skin_raster.h"

#include <array>

namespace quillora {

namespace {

// Every image starts in the key colour, so any pixel no shape sets stays the key colour, which
// keyed copies skip.
QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kKeyColour);
    return image;
}

// Linear blend of each channel, step out of steps, with integer division; for example step 3 of 4
// from 0 to 255 gives 0 + 255 * 3 / 4 = 191. A steps of 0 divides by 1 instead. The result is
// always opaque.
QRgb mix(QRgb from, QRgb to, int step, int steps) {
    const auto part = [&](int a, int b) { return a + (b - a) * step / std::max(steps, 1); };
    return qRgb(part(qRed(from), qRed(to)), part(qGreen(from), qGreen(to)),
                part(qBlue(from), qBlue(to)));
}

// Adds to each channel, capping at 255, so a light colour saturates rather than wrapping; the
// result is opaque.
QRgb lighter(QRgb colour, int red, int green, int blue) {
    return qRgb(std::min(qRed(colour) + red, 255), std::min(qGreen(colour) + green, 255),
                std::min(qBlue(colour) + blue, 255));
}

// Draws a shape given as rows of 'x' (shape) and '.' (left as it is) in one colour per row.
template <size_t N>
void drawShape(QImage& image, int left, int top, const std::array<const char*, N>& rows, QRgb from,
               QRgb to) {
    // Row r takes mix(from, to, r, N - 1), so the first row is from and the last is to. A one-row
    // shape divides by 1 at step 0 and gets from. Each row string is read up to its own
    // terminator, so rows may differ in length.
    for (size_t row = 0; row < N; ++row)
        for (int column = 0; rows[row][column] != '\0'; ++column)
            if (rows[row][column] == 'x')
                image.setPixel(left + column, top + static_cast<int>(row),
                               mix(from, to, static_cast<int>(row), static_cast<int>(N) - 1));
}

// --- push-button faces -------------------------------------------------------------------------

struct FaceLook {
    QRgb border;
    // Also used for the bottom row, and its entry 1 softens the side border at rows 1 and
    // kFaceHeight - 2.
    std::array<QRgb, 7> topEdge; // row 0, softened towards the rounded corners
    QRgb interiorTop;            // row 3
    QRgb interiorBottom;         // row 18
};

// Paints one 7 x kFaceHeight face whose first row is top. The first and last rows come from
// topEdge, and columns 0 and 6 are the border. Columns 1 to 5 are the interior, with columns 1 and
// 5 slightly lighter.
void drawFace(QImage& image, int top, const FaceLook& look) {
    for (int row = 0; row < skin::kFaceHeight; ++row) {
        for (int column = 0; column < 7; ++column) {
            QRgb pixel;
            if (row == 0 || row == skin::kFaceHeight - 1) {
                pixel = look.topEdge[static_cast<size_t>(column)];
            } else if (column == 0 || column == 6) {
                // The side border, softened where it meets the rounded corners.
                pixel = (row == 1 || row == skin::kFaceHeight - 2) ? look.topEdge[1] : look.border;
            } else {
                // Rows 3 to 18 run the gradient; row 10, for example, takes step 7 of 15. Row 19
                // clamps to 15 and gets interiorBottom.
                const int step = std::clamp(row - 3, 0, 15);
                QRgb interior = mix(look.interiorTop, look.interiorBottom, step, 15);
                // Rows 1 and 2 are lit above interiorTop instead: row 1 by (6, 4, 2), row 2 by (3,
                // 2, 1).
                if (row < 3)
                    interior = lighter(look.interiorTop, 3 * (3 - row), 2 * (3 - row), 3 - row);
                pixel = (column == 1 || column == 5) ? lighter(interior, 4, 2, 1) : interior;
            }
            image.setPixel(column, top + row, pixel);
        }
    }
}

// Builds a seven-pixel top row from one border colour, paler towards both ends. For the blue (27,
// 143, 213), soft is 3/4 of the way to white: (198, 227, 244).
std::array<QRgb, 7> edgeOf(QRgb border) {
    const QRgb white = qRgb(255, 255, 255);
    const QRgb soft = mix(border, white, 3, 4);
    const QRgb mid = mix(border, white, 2, 5);
    const QRgb near = mix(border, white, 1, 8);
    return {soft, mid, near, border, near, mid, soft};
}

// The four faces lie at rows 0, 21, 42 and 63, so 4 * 21 = 84 rows, as skin::buttonFace(state)
// reads them. The normal face's top row is given pixel by pixel rather than taken from edgeOf.
QImage buildButtonFaces() {
    QImage image = blank(7, 84);
    const QRgb blue = qRgb(27, 143, 213);
    drawFace(image, 0,
             {blue,
              {qRgb(191, 225, 249), qRgb(107, 179, 227), qRgb(44, 151, 216), blue,
               qRgb(44, 151, 216), qRgb(107, 179, 227), qRgb(191, 225, 249)},
              qRgb(241, 248, 252),
              qRgb(176, 207, 233)});
    // The single pixel set just below must come after this call, or drawFace would overwrite it
    // with the lightened row-1 interior.
    drawFace(image, 21, {blue, edgeOf(blue), qRgb(76, 195, 251), qRgb(168, 226, 253)});
    // Hover's row 22 centre is the sky blue itself.
    image.setPixel(3, 22, qRgb(76, 195, 251));
    const QRgb deep = qRgb(20, 116, 180);
    drawFace(image, 42, {deep, edgeOf(deep), qRgb(112, 178, 226), qRgb(62, 150, 212)});
    const QRgb pale = qRgb(135, 195, 232);
    drawFace(image, 63, {pale, edgeOf(pale), qRgb(246, 249, 251), qRgb(228, 236, 242)});
    return image;
}

// --- combo parts -------------------------------------------------------------------------------

QImage buildComboParts() {
    // Columns 0 to 3 hold the hover block and 4 to 7 the pressed block, each an edge column and a
    // three-column gradient over rows 0 to 17. The pressed gradient runs the other way, lightest
    // at the bottom. Columns 8 to 14 hold the arrow at rows 0 and 4 and stay key colour below.
    QImage image = blank(15, 18);
    const QRgb edge = qRgb(78, 160, 209);
    const QRgb light = qRgb(232, 249, 255);
    const QRgb dim = qRgb(192, 225, 243);
    for (int row = 0; row < 18; ++row) {
        image.setPixel(0, row, edge);
        image.setPixel(4, row, edge);
        for (int column = 1; column < 4; ++column) {
            image.setPixel(column, row, mix(light, dim, row, 17));
            image.setPixel(column + 4, row, mix(qRgb(190, 225, 243), light, row, 17));
        }
    }
    const std::array<const char*, 4> arrow{"xxxxxxx", ".xxxxx.", "..xxx..", "...x..."};
    // With from equal to to, each arrow is one flat colour; these positions match
    // skin::kArrowEnabled and kArrowDisabled.
    drawShape(image, 8, 0, arrow, qRgb(25, 85, 95), qRgb(25, 85, 95));
    drawShape(image, 8, 4, arrow, qRgb(132, 165, 172), qRgb(132, 165, 172));
    return image;
}

// --- glyphs ------------------------------------------------------------------------------------

QImage buildSkinGlyphs() {
    // The enabled glyphs shade from light green at the top to dark green; the disabled ones are
    // flat pale green. Their positions match the check, square and dot rectangles in skin.
    QImage image = blank(18, 24);
    const QRgb darkGreen = qRgb(62, 156, 10);
    const QRgb lightGreen = qRgb(84, 183, 29);
    const QRgb paleGreen = qRgb(160, 209, 134);
    const std::array<const char*, 8> check{"........x", ".......xx", "......xxx", "xx...xxx.",
                                           "xxx.xxx..", ".xxxxx...", "..xxx....", "...x....."};
    const std::array<const char*, 7> square{"xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx",
                                            "xxxxxxx", "xxxxxxx", "xxxxxxx"};
    const std::array<const char*, 5> dot{".xxx.", "xxxxx", "xxxxx", "xxxxx", ".xxx."};
    drawShape(image, 0, 0, check, lightGreen, darkGreen);
    drawShape(image, 9, 0, check, paleGreen, paleGreen);
    drawShape(image, 1, 9, square, lightGreen, darkGreen);
    drawShape(image, 10, 9, square, paleGreen, paleGreen);
    drawShape(image, 2, 18, dot, lightGreen, darkGreen);
    drawShape(image, 11, 18, dot, paleGreen, paleGreen);
    return image;
}

// --- option circles ----------------------------------------------------------------------------

// Key pixels at each end of a row of the 13 x 13 circle.
constexpr std::array<int, 13> kCircleInset{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};

struct CircleLook {
    QRgb outline;
    std::array<QRgb, 7> topRow;
    QRgb insideTop;
    QRgb insideBottom;
};

// The columns outside each row's inset keep the key colour, so the corners drop out when the
// circle is copied keyed. The interior blends from insideTop at row 1 to insideBottom at row 11.
void drawCircle(QImage& image, int top, const CircleLook& look) {
    for (int row = 0; row < 13; ++row) {
        const int inset = kCircleInset[static_cast<size_t>(row)];
        for (int column = inset; column < 13 - inset; ++column) {
            QRgb pixel;
            if (row == 0 || row == 12)
                pixel = look.topRow[static_cast<size_t>(column - inset)];
            else if (column == inset || column == 12 - inset)
                pixel = look.outline;
            else
                pixel = mix(look.insideTop, look.insideBottom, row - 1, 10);
            image.setPixel(column, top + row, pixel);
        }
    }
}

QImage buildRadioFaces() {
    // The circles lie at rows 0, 13, 26 and 39, matching skin::radioFace(state). The check box's
    // hover and pressed strips are also cut from the interiors of the second and third circles.
    QImage image = blank(13, 52);
    const QRgb white = qRgb(255, 255, 255);
    const std::array<QRgb, 7> normalTop{
        qRgb(188, 207, 231), qRgb(149, 179, 217), qRgb(134, 168, 211), qRgb(131, 166, 210),
        qRgb(134, 168, 211), qRgb(149, 179, 217), qRgb(188, 207, 231)};
    const QRgb outline = qRgb(131, 166, 210);
    drawCircle(image, 0, {outline, normalTop, white, white});
    drawCircle(image, 13, {outline, normalTop, qRgb(195, 234, 248), qRgb(221, 244, 252)});
    const QRgb dark = qRgb(100, 137, 193);
    // Pressed: the hover gradient turned over, lighter at the top.
    drawCircle(image, 26, {dark, edgeOf(dark), qRgb(214, 236, 250), qRgb(176, 214, 240)});
    const QRgb pale = qRgb(196, 212, 230);
    drawCircle(image, 39, {pale, edgeOf(pale), white, white});
    return image;
}

// --- header tiles ------------------------------------------------------------------------------

QImage buildHeaderFaces() {
    // Three 3-column tiles, normal, hot and pressed, matching skin::headerFace(state). Row 19 is a
    // line across all three.
    QImage image = blank(9, 20);
    const QRgb line = qRgb(192, 218, 242);
    for (int row = 0; row < 20; ++row) {
        if (row == 19) {
            for (int column = 0; column < 9; ++column)
                image.setPixel(column, row, line);
            continue;
        }
        // Normal: near white to a light blue, with a separator at the right, darkest mid-way.
        const QRgb normal = mix(qRgb(255, 255, 255), qRgb(235, 243, 250), row, 18);
        image.setPixel(0, row, normal);
        image.setPixel(1, row, normal);
        // The separator has its full colour at row 10 (step 0) and fades to the normal colour by
        // rows 0 and 20, at step 10.
        const int fromMiddle = std::abs(row - 10);
        image.setPixel(2, row, mix(qRgb(122, 176, 217), normal, fromMiddle, 10));
        // Hot: blue sides around a light-blue middle.
        image.setPixel(3, row, qRgb(94, 194, 250));
        image.setPixel(4, row, mix(qRgb(236, 248, 254), qRgb(214, 239, 252), row, 18));
        image.setPixel(5, row, qRgb(75, 162, 219));
        // Pressed: a deeper middle, darker sides.
        image.setPixel(6, row, qRgb(75, 162, 219));
        image.setPixel(7, row, mix(qRgb(196, 224, 245), qRgb(214, 234, 249), row, 18));
        image.setPixel(8, row, qRgb(75, 162, 219));
    }
    return image;
}

} // namespace

// The braces follow the field order of SkinBitmaps, so reordering either one would swap the
// images.
SkinBitmaps SkinBitmaps::build() {
    return {buildButtonFaces(), buildComboParts(), buildSkinGlyphs(), buildRadioFaces(),
            buildHeaderFaces()};
}

} // namespace quillora
