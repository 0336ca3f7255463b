// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QProxyStyle>

namespace quillora {

struct SkinBitmaps;

// How the skinned controls other than push buttons are drawn: frames, the drop-down button of
// combo boxes, check and option marks, header items and flat progress bars, from the skin's
// bitmaps, scaled to the screen's pixels without blurring; the focus mark of every control,
// whatever gave it the focus. Everything else is the desktop's.
class SkinStyle final : public QProxyStyle {
public:
    explicit SkinStyle(const SkinBitmaps& bitmaps);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawCheckBox(const QStyleOption* option, QPainter* painter) const;
    void drawOptionButton(const QStyleOption* option, QPainter* painter) const;
    void drawFrame(const QStyleOption* option, QPainter* painter) const;
    void drawProgressBar(const QStyleOption* option, QPainter* painter) const;
    void drawHeaderSection(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const;
    void drawComboBox(const QStyleOptionComplex* option, QPainter* painter,
                      const QWidget* widget) const;
    void drawSlider(const QStyleOptionComplex* option, QPainter* painter,
                    const QWidget* widget) const;

    const SkinBitmaps& bitmaps_;
};

// The skin's colours.
namespace skin {
inline constexpr QRgb kFrameFocused = 0xFF1F5F99;      // 31, 95, 153
inline constexpr QRgb kFrameEnabled = 0xFF54A5D5;      // 84, 165, 213
inline constexpr QRgb kFrameDisabled = 0xFFA4CFE9;     // 164, 207, 233
inline constexpr QRgb kFramePressedCheck = 0xFF3986C4; // 57, 134, 196
inline constexpr QRgb kProgressFill = 0xFF4CD6F6;      // 76, 214, 246
inline constexpr QRgb kDisabledCaption = 0xFF798A96;   // 121, 138, 150
inline constexpr QRgb kWindowFace = 0xFFF0F0F0;        // 240, 240, 240
inline constexpr QRgb kHighlight = 0xFF3986C4;         // 57, 134, 196
// The least room a push button's caption keeps from either side of the button.
inline constexpr int kCaptionMargin = 6;
// A skinned header's properties: its hot item and its pressed item, -1 for none.
inline constexpr char kHotItem[] = "HMINDEX";
inline constexpr char kPressedItem[] = "HDINDEX";

// The colours of every role the skinned windows paint with, in every state: light faces, dark
// text, whatever the desktop's own theme is.
QPalette palette();

// The focus mark: a dotted one-pixel rectangle along the inside of box, every other pixel dark,
// over what is there.
void drawFocusDots(QPainter& painter, const QRect& box);
} // namespace skin

} // namespace quillora
