// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>

namespace quillora {

// The drawing the skin is made of, on images (32-bit premultiplied ARGB), without a window.

inline constexpr QRgb kKeyColour = 0xFFFF00FF; // left out wherever a shape is copied

struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Stretches source's rectangle over the destination rectangle: each corner whose two margins are
// above 0 at its own size, the edges along their length, the centre both ways; all margins 0
// stretch the whole source. Nearest-neighbour, so that pixel art stays sharp. Pixels of the key
// colour, when one is given, are left out. An empty rectangle draws nothing.
void stretchNineGrid(QImage& destination, const QRect& to, const QImage& source, const QRect& from,
                     const Margins& margins, std::optional<QRgb> key = std::nullopt);

// Copies a block, leaving the destination as it was wherever the source holds the key colour.
void blitKeyed(QImage& destination, const QPoint& to, const QImage& source, const QRect& from,
               QRgb key = kKeyColour);

void fillBox(QImage& image, const QRect& box, QRgb colour);
// A one-pixel outline along the inside of box.
void frameBox(QImage& image, const QRect& box, QRgb colour);

// Draws over onto image with a constant opacity (0 leaves image, 255 replaces it).
void blendConstant(QImage& image, const QImage& over, int opacity);

} // namespace quillora
