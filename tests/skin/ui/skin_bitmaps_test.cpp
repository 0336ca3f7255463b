// SPDX-License-Identifier: GPL-3.0-or-later
// The skin's five bitmaps: sizes, the shapes the key colour leaves, the quoted colours, and a
// checksum of each so that any stray pixel shows.
#include "skin/ui/skin_bitmaps.h"
#include "skin/ui/skin_raster.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The shape a block of a bitmap makes: 'x' where it is not the key colour.
QStringList shapeOf(const QImage& image, const QRect& block) {
    // Rows run from top() to bottom() inclusive, so a 7 x 4 block yields four strings of seven
    // characters.
    QStringList rows;
    for (int y = block.top(); y <= block.bottom(); ++y) {
        QString row;
        for (int x = block.left(); x <= block.right(); ++x)
            row += image.pixel(x, y) == kKeyColour ? QLatin1Char('.') : QLatin1Char('x');
        rows << row;
    }
    return rows;
}

// Reads count pixels of row y starting at from, so from 3 with count 7 covers columns 3 to 9.
// Alpha is forced to 0xFF to match qRgb values, which are always opaque.
QList<QRgb> rowOf(const QImage& image, int y, int from, int count) {
    QList<QRgb> row;
    for (int x = from; x < from + count; ++x)
        row << (image.pixel(x, y) | 0xFF000000);
    return row;
}

// Hashes width * 4 bytes of each scanline, so it assumes four bytes per pixel. Only the first 16
// hex digits of the SHA-1 are kept. A change to any pixel, or to the image's size or format,
// changes the sum.
QByteArray checksum(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    image.width() * 4));
    // toHex doubles the length, so left(16) keeps the first eight bytes of the digest.
    return hash.result().toHex().left(16);
}

const SkinBitmaps& bitmaps() {
    // A function-local static, built on the first call and then shared by every test in this file.
    static const SkinBitmaps built = SkinBitmaps::build();
    return built;
}

} // namespace

// Covers all five bitmaps, so a new or removed bitmap needs its own row here.
TEST(SkinBitmaps, SizesAndChecksums) {
    const struct {
        const QImage& image;
        QSize size;
        const char* sum;
    } cases[] = {
        {bitmaps().buttonFaces, {7, 84}, "3b573bc989cc58e8"},
        {bitmaps().comboParts, {15, 18}, "2037a802e8aabbc8"},
        {bitmaps().skinGlyphs, {18, 24}, "bf3d28a644453c1b"},
        {bitmaps().radioFaces, {13, 52}, "d9f2bdef886ef703"},
        {bitmaps().headerFaces, {9, 20}, "36018f321455c5d2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.image.size(), c.size);
        // The size is streamed into the failure message, since each bitmap's size differs and
        // tells which row failed.
        EXPECT_EQ(checksum(c.image), QByteArray(c.sum)) << c.size.width() << "x" << c.size.height();
    }
}

TEST(SkinBitmaps, TheKeyColourLeavesExactlyTheShapes) {
    // One shape serves both arrow rectangles, so the enabled and disabled arrows must differ only
    // in colour.
    const QStringList arrow{"xxxxxxx", ".xxxxx.", "..xxx..", "...x..."};
    EXPECT_EQ(shapeOf(bitmaps().comboParts, skin::kArrowEnabled), arrow);
    EXPECT_EQ(shapeOf(bitmaps().comboParts, skin::kArrowDisabled), arrow);
    // Columns 8 to 14 of rows 8 to 17 of comboParts must be entirely key colour.
    EXPECT_EQ(shapeOf(bitmaps().comboParts, QRect(8, 8, 7, 10)), QStringList(10, "......."));
    const QStringList check{"........x", ".......xx", "......xxx", "xx...xxx.",
                            "xxx.xxx..", ".xxxxx...", "..xxx....", "...x....."};
    EXPECT_EQ(shapeOf(bitmaps().skinGlyphs, skin::kCheckEnabled), check);
    EXPECT_EQ(shapeOf(bitmaps().skinGlyphs, skin::kCheckDisabled), check);
    EXPECT_EQ(shapeOf(bitmaps().skinGlyphs, skin::kSquareEnabled), QStringList(7, "xxxxxxx"));
    EXPECT_EQ(shapeOf(bitmaps().skinGlyphs, skin::kSquareDisabled), QStringList(7, "xxxxxxx"));
    const QStringList dot{".xxx.", "xxxxx", "xxxxx", "xxxxx", ".xxx."};
    EXPECT_EQ(shapeOf(bitmaps().skinGlyphs, skin::kDotEnabled), dot);
    EXPECT_EQ(shapeOf(bitmaps().skinGlyphs, skin::kDotDisabled), dot);
    // Counts every drawn pixel of the whole 18 x 24 glyph bitmap. The check has 1+2+3+5+6+5+3+1 =
    // 26 pixels, the square 7 x 7 = 49 and the dot 3+5+5+5+3 = 21. Each is drawn twice, enabled
    // and disabled, so 192 in all.
    int glyphPixels = 0;
    for (const QString& row : shapeOf(bitmaps().skinGlyphs, QRect(0, 0, 18, 24)))
        glyphPixels += static_cast<int>(row.count(QLatin1Char('x')));
    EXPECT_EQ(glyphPixels, 2 * (26 + 49 + 21)); // nothing else is drawn
    const QStringList circle{"...xxxxxxx...", "..xxxxxxxxx..", ".xxxxxxxxxxx.", "xxxxxxxxxxxxx",
                             "xxxxxxxxxxxxx", "xxxxxxxxxxxxx", "xxxxxxxxxxxxx", "xxxxxxxxxxxxx",
                             "xxxxxxxxxxxxx", "xxxxxxxxxxxxx", ".xxxxxxxxxxx.", "..xxxxxxxxx..",
                             "...xxxxxxx..."};
    // radioFaces is 13 x 52, four 13-row faces one above another. Every state must leave the same
    // circle.
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(shapeOf(bitmaps().radioFaces, skin::radioFace(state)), circle) << state;
    // The faces of buttons and headers have no key colour at all.
    for (const QImage* keyless : {&bitmaps().buttonFaces, &bitmaps().headerFaces})
        for (const QString& row : shapeOf(*keyless, keyless->rect()))
            EXPECT_FALSE(row.contains(QLatin1Char('.')));
}

TEST(SkinBitmaps, TheQuotedColoursAreThere) {
    const auto rgb = [](int r, int g, int b) { return qRgb(r, g, b); };
    // The top row of the first face is symmetric about its middle column 3.
    EXPECT_EQ(
        rowOf(bitmaps().buttonFaces, 0, 0, 7),
        (QList<QRgb>{rgb(191, 225, 249), rgb(107, 179, 227), rgb(44, 151, 216), rgb(27, 143, 213),
                     rgb(44, 151, 216), rgb(107, 179, 227), rgb(191, 225, 249)}));
    EXPECT_EQ(
        rowOf(bitmaps().buttonFaces, 3, 0, 7),
        (QList<QRgb>{rgb(27, 143, 213), rgb(245, 250, 253), rgb(241, 248, 252), rgb(241, 248, 252),
                     rgb(241, 248, 252), rgb(245, 250, 253), rgb(27, 143, 213)}));
    EXPECT_EQ(bitmaps().buttonFaces.pixel(3, 18) | 0xFF000000, rgb(176, 207, 233));
    EXPECT_EQ(bitmaps().buttonFaces.pixel(3, 22) | 0xFF000000, rgb(76, 195, 251));
    EXPECT_EQ(bitmaps().buttonFaces.pixel(0, 70) | 0xFF000000, rgb(135, 195, 232));
    // All 15 columns of comboParts' first row. Columns 8 to 14 sit above the all-key block checked
    // in the shape test.
    EXPECT_EQ(
        rowOf(bitmaps().comboParts, 0, 0, 15),
        (QList<QRgb>{rgb(78, 160, 209), rgb(232, 249, 255), rgb(232, 249, 255), rgb(232, 249, 255),
                     rgb(78, 160, 209), rgb(190, 225, 243), rgb(190, 225, 243), rgb(190, 225, 243),
                     rgb(25, 85, 95), rgb(25, 85, 95), rgb(25, 85, 95), rgb(25, 85, 95),
                     rgb(25, 85, 95), rgb(25, 85, 95), rgb(25, 85, 95)}));
    // Columns 3 to 9 are the seven drawn pixels of the circle's first row, "...xxxxxxx...".
    EXPECT_EQ(
        rowOf(bitmaps().radioFaces, 0, 3, 7),
        (QList<QRgb>{rgb(188, 207, 231), rgb(149, 179, 217), rgb(134, 168, 211), rgb(131, 166, 210),
                     rgb(134, 168, 211), rgb(149, 179, 217), rgb(188, 207, 231)}));
    // Row 19 is the last of headerFaces' 20 rows, one colour across all 9 columns.
    EXPECT_EQ(rowOf(bitmaps().headerFaces, 19, 0, 9), QList<QRgb>(9, rgb(192, 218, 242)));
    EXPECT_EQ(bitmaps().headerFaces.pixel(2, 10) | 0xFF000000, rgb(122, 176, 217));
}

TEST(SkinBitmaps, ThePressedCircleRunsItsGradientTheOtherWayFromHover) {
    // The middle column of each circle's inside, top and bottom rows: hover darkens upwards,
    // pressed downwards.
    const auto brightness = [](int circle, int row) {
        // Column 6 is the middle of a 13-wide circle, and 13 * circle picks the face. Rows 1 and
        // 11 are the inside's top and bottom, just within the outline rows 0 and 12.
        return qGray(bitmaps().radioFaces.pixel(6, 13 * circle + row));
    };
    EXPECT_LT(brightness(1, 1), brightness(1, 11));
    EXPECT_GT(brightness(2, 1), brightness(2, 11));
}
