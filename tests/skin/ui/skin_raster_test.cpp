// SPDX-License-Identifier: GPL-3.0-or-later
// The nine-grid stretch and the keyed copy on small images whose every pixel tells where it came
// from.
#include "skin/ui/skin_raster.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// A source whose pixel (x, y) has red x and green y.
QImage numbered(int width, int height) {
    // Red holds x and green holds y, so sources must stay under 256 pixels on each side. Blue is
    // always 200.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 200));
    return image;
}

// Decodes where a target pixel was copied from. The black canvas decodes as (0, 0) too, so tests
// of untouched pixels compare against qRgb(0, 0, 0), whose blue 0 differs from a copied pixel's
// 200.
QPoint sourceOf(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel)};
}

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0, 0, 0));
    return image;
}

} // namespace

TEST(stretchNineGrid, CornersKeepTheirSizeEdgesAndCentreStretch) {
    const QImage source = numbered(7, 21); // a face tile
    QImage target = canvas(40, 30);
    // With all four margins 3, the target corners 0..2 and 37..39 by 0..2 and 27..29 copy 1:1. The
    // middle band of target rows 3..26, 24 rows, samples source rows 3..17, 15 rows. For example,
    // target y 15 is offset 12, and 12 * 15 / 24 = 7.5 gives source row 10.
    stretchNineGrid(target, target.rect(), source, source.rect(), {3, 3, 3, 3});
    const struct {
        QPoint at;
        QPoint from;
    } cases[] = {
        {{0, 0}, {0, 0}},   {{2, 2}, {2, 2}},   {{39, 0}, {6, 0}},   {{37, 29}, {4, 20}},
        {{0, 29}, {0, 20}}, {{3, 0}, {3, 0}},   {{36, 0}, {3, 0}},   {{20, 15}, {3, 10}},
        {{0, 3}, {0, 3}},   {{0, 26}, {0, 17}}, {{39, 15}, {6, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sourceOf(target, c.at.x(), c.at.y()), c.from) << c.at.x() << "," << c.at.y();
}

TEST(stretchNineGrid, NoMarginsStretchTheWholeSourceAndEmptyRectanglesDrawNothing) {
    const QImage source = numbered(4, 2);
    QImage target = canvas(8, 4);
    // With no margins the 4 x 2 source doubles into the 8 x 4 target, so target (2, 1) falls in
    // the 2 x 2 block of source (1, 0).
    stretchNineGrid(target, target.rect(), source, source.rect(), {});
    EXPECT_EQ(sourceOf(target, 0, 0), QPoint(0, 0));
    EXPECT_EQ(sourceOf(target, 7, 3), QPoint(3, 1));
    EXPECT_EQ(sourceOf(target, 2, 1), QPoint(1, 0));

    const QImage before = target;
    // A zero-width target rectangle, and below it a zero-height source rectangle, must leave the
    // target unchanged.
    stretchNineGrid(target, QRect(0, 0, 0, 4), source, source.rect(), {1, 1, 1, 1});
    stretchNineGrid(target, target.rect(), source, QRect(0, 0, 4, 0), {1, 1, 1, 1});
    EXPECT_EQ(target, before);
}

TEST(stretchNineGrid, TheKeyColourIsLeftOut) {
    QImage source = numbered(3, 3);
    source.setPixel(1, 1, kKeyColour);
    QImage target = canvas(6, 6);
    // The last argument names the colour to skip. The key-coloured source centre (1, 1) stretches
    // over target columns and rows 1 to 4, so (3, 3) stays black.
    stretchNineGrid(target, target.rect(), source, source.rect(), {1, 1, 1, 1}, kKeyColour);
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 0)); // the centre was key colour
    EXPECT_EQ(sourceOf(target, 0, 0), QPoint(0, 0));

    QImage copy = canvas(4, 4);
    // blitKeyed takes no key argument, yet it skips kKeyColour. Source (1, 1) lands at (2, 2) and
    // leaves it black.
    blitKeyed(copy, {1, 1}, source, QRect(0, 0, 3, 3));
    EXPECT_EQ(copy.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(sourceOf(copy, 1, 1), QPoint(0, 0));
    EXPECT_EQ(sourceOf(copy, 3, 3), QPoint(2, 2));
}

TEST(blendConstant, OpacityRunsFromLeavingToReplacing) {
    QImage below = canvas(1, 1);
    QImage above(1, 1, QImage::Format_ARGB32_Premultiplied);
    above.fill(qRgb(255, 102, 51));
    QImage untouched = below;
    blendConstant(untouched, above, 0);
    EXPECT_EQ(untouched.pixel(0, 0), qRgb(0, 0, 0));
    // 51 is one fifth of 255, so over black it gives 255/5 = 51, 102/5 = 20.4 → 20 and 51/5 = 10.2
    // → 10.
    blendConstant(below, above, 51);
    EXPECT_EQ(below.pixel(0, 0), qRgb(51, 20, 10));
    blendConstant(below, above, 255);
    EXPECT_EQ(below.pixel(0, 0), qRgb(255, 102, 51));
}
