// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

namespace quillora::test {

// A control as it shows now, in the screen's pixels.
inline QImage grabbed(QWidget* control) {
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the band along a control's edges, 3 pixels wide at the control's scale,
// differ between two of its pictures: where the focus mark shows.
inline int edgeChanges(const QImage& before, const QImage& after, qreal scale) {
    const int band = qRound(3 * scale);
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const bool onEdge =
                x < band || y < band || x >= before.width() - band || y >= before.height() - band;
            changed += onEdge && before.pixel(x, y) != after.pixel(x, y);
        }
    return changed;
}

// How many pixels differ between two pictures of a control.
inline int changes(const QImage& before, const QImage& after) {
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
}

// The least change a focus mark makes along a control's edges: a dotted rectangle marks every
// other pixel of its ring, a doubled frame every one.
inline int focusMarkPixels(const QWidget* control) {
    const qreal scale = control->devicePixelRatioF();
    return qRound(2 * (control->width() + control->height()) * scale) / 4;
}

// The least change a focus mark makes anywhere: a dotted ring around a box 20 pixels square, as
// around a list's current cell or a check box's caption.
inline int smallestFocusMark(const QWidget* control) {
    const qreal scale = control->devicePixelRatioF();
    return qRound(20 * 4 * scale * scale / 2);
}

} // namespace quillora::test
