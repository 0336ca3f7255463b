// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/ui/skin_raster.h"

#include <algorithm>

namespace quillora {

namespace {

// Nearest-neighbour stretch of one block, keyed or not.
void stretchBlock(QImage& destination, const QRect& to, const QImage& source, const QRect& from,
                  std::optional<QRgb> key) {
    // The empty checks also keep the divisions by to.height() and to.width() below from dividing
    // by zero.
    if (to.isEmpty() || from.isEmpty())
        return;
    // Only the target is clipped; source positions are still measured from the unclipped to, so a
    // partly hidden target samples the same source pixels. The source must be 32-bit for the
    // scan-line casts.
    const QRect clipped = to.intersected(destination.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // Truncating division repeats source rows. For example, with from 4 high and to 8 high,
        // target row 5 reads source row 5 * 4 / 8 = 2.
        const int sy = from.top() + (y - to.top()) * from.height() / to.height();
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = in[from.left() + (x - to.left()) * from.width() / to.width()];
            // With no key given, every pixel is copied.
            if (!key || pixel != *key)
                out[x] = pixel;
        }
    }
}

} // namespace

void stretchNineGrid(QImage& destination, const QRect& to, const QImage& source, const QRect& from,
                     const Margins& margins, std::optional<QRgb> key) {
    if (to.isEmpty() || from.isEmpty())
        return;
    const Margins m = margins;
    // With no margins, there are no bands to keep at their own size, so the whole block is
    // stretched at once.
    if (m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0) {
        stretchBlock(destination, to, source, from, key);
        return;
    }
    // Column and row bands of source and destination: margin, middle, margin.
    const int sx[4] = {from.left(), from.left() + m.left, from.right() + 1 - m.right,
                       from.right() + 1};
    const int sy[4] = {from.top(), from.top() + m.top, from.bottom() + 1 - m.bottom,
                       from.bottom() + 1};
    const int dx[4] = {to.left(), to.left() + m.left, to.right() + 1 - m.right, to.right() + 1};
    const int dy[4] = {to.top(), to.top() + m.top, to.bottom() + 1 - m.bottom, to.bottom() + 1};
    // For example, from 7 wide with margins left 2 and right 1 gives sx {0, 2, 6, 7}; to 20 wide
    // gives dx {0, 2, 19, 20}. The middle band 2 to 5 is then stretched over 2 to 18. A zero
    // margin makes an empty band, which stretchBlock skips.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRect sourceBlock(QPoint(sx[column], sy[row]),
                                    QPoint(sx[column + 1] - 1, sy[row + 1] - 1));
            const QRect targetBlock(QPoint(dx[column], dy[row]),
                                    QPoint(dx[column + 1] - 1, dy[row + 1] - 1));
            stretchBlock(destination, targetBlock, source, sourceBlock, key);
        }
}

void blitKeyed(QImage& destination, const QPoint& to, const QImage& source, const QRect& from,
               QRgb key) {
    // The target is the same size as from, so the stretch is one to one.
    stretchBlock(destination, QRect(to, from.size()), source, from, key);
}

void fillBox(QImage& image, const QRect& box, QRgb colour) {
    // A box wholly outside the image clips to empty, and no row is written.
    const QRect clipped = box.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + clipped.left(), line + clipped.right() + 1, colour);
    }
}

// Four one-pixel strips along the inside edges; for a box one pixel wide or high, they overlap.
void frameBox(QImage& image, const QRect& box, QRgb colour) {
    if (box.isEmpty())
        return;
    fillBox(image, QRect(box.left(), box.top(), box.width(), 1), colour);
    fillBox(image, QRect(box.left(), box.bottom(), box.width(), 1), colour);
    fillBox(image, QRect(box.left(), box.top(), 1, box.height()), colour);
    fillBox(image, QRect(box.right(), box.top(), 1, box.height()), colour);
}

// Only the overlap from the top-left corner is blended. The channels are mixed as stored, alpha
// included; for example, opacity 128 from 0 to 255 gives 255 * 128 / 255 = 128.
void blendConstant(QImage& image, const QImage& over, int opacity) {
    const int a = std::clamp(opacity, 0, 255);
    const int height = std::min(image.height(), over.height());
    const int width = std::min(image.width(), over.width());
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb below = out[x];
            const QRgb above = in[x];
            const auto mix = [a](int low, int high) { return low + (high - low) * a / 255; };
            out[x] = qRgba(mix(qRed(below), qRed(above)), mix(qGreen(below), qGreen(above)),
                           mix(qBlue(below), qBlue(above)), mix(qAlpha(below), qAlpha(above)));
        }
    }
}

} // namespace quillora
