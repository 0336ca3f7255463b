// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/ui/skin_style.h"

#include "skin/ui/skin_bitmaps.h"
#include "skin/ui/skin_raster.h"

#include <QCursor>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace quillora {

namespace {

// An image of a logical size at the painter's device pixels, and the whole-number factor the
// skin's pixel art is scaled by for it.
struct Canvas {
    QImage image;
    int scale = 1;
};

Canvas canvasFor(const QPainter* painter, const QSize& size, QRgb fill) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    Canvas canvas;
    canvas.scale = std::max(1, qRound(ratio));
    canvas.image = QImage(size * canvas.scale, QImage::Format_ARGB32_Premultiplied);
    canvas.image.fill(fill);
    canvas.image.setDevicePixelRatio(canvas.scale);
    return canvas;
}

// Part of a bitmap, scaled by a whole number without blurring.
QImage scaledPart(const QImage& bitmap, const QRect& part, int scale) {
    return bitmap.copy(part).scaled(part.size() * scale, Qt::IgnoreAspectRatio,
                                    Qt::FastTransformation);
}

void nineGrid(Canvas& canvas, const QRect& to, const QImage& bitmap, const QRect& part,
              Margins margins, std::optional<QRgb> key = std::nullopt) {
    const int s = canvas.scale;
    const QImage source = scaledPart(bitmap, part, s);
    stretchNineGrid(canvas.image, QRect(to.topLeft() * s, to.size() * s), source, source.rect(),
                    {margins.left * s, margins.top * s, margins.right * s, margins.bottom * s},
                    key);
}

void keyed(Canvas& canvas, const QPoint& at, const QImage& bitmap, const QRect& part) {
    const QImage source = scaledPart(bitmap, part, canvas.scale);
    blitKeyed(canvas.image, at * canvas.scale, source, source.rect());
}

void frame(Canvas& canvas, const QRect& box, QRgb colour) {
    const int s = canvas.scale;
    for (int ring = 0; ring < s; ++ring)
        frameBox(canvas.image,
                 QRect(box.topLeft() * s, box.size() * s).adjusted(ring, ring, -ring, -ring),
                 colour);
}

bool enabled(const QStyleOption* option) {
    return option->state & QStyle::State_Enabled;
}

bool focused(const QStyleOption* option) {
    return enabled(option) && option->state & QStyle::State_HasFocus;
}

QRgb frameColour(const QStyleOption* option) {
    if (focused(option))
        return skin::kFrameFocused;
    return enabled(option) ? skin::kFrameEnabled : skin::kFrameDisabled;
}

// The ring inside a field's frame: white, or the frame colour again when the field has the
// focus, which doubles the frame.
QRgb innerRingColour(const QStyleOption* option) {
    return focused(option) ? skin::kFrameFocused : qRgb(255, 255, 255);
}

// The thin frame of lists and sunken fields: a one-pixel ring in the frame colour, and one inside
// it over the desktop style's own border.
void drawThinFrame(const QStyleOption* option, QPainter* painter) {
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor::fromRgb(frameColour(option)));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->setPen(QColor::fromRgb(innerRingColour(option)));
    painter->drawRect(option->rect.adjusted(1, 1, -2, -2));
    painter->restore();
}

// A combo box's drop-down list: the window that holds the list.
bool isDropDownList(const QWidget* widget) {
    return widget && widget->inherits("QComboBoxPrivateContainer");
}

// A drop-down list's frame: the frame ring and the white ring inside it.
constexpr int kDropDownFrameWidth = 2;

enum DropDownState { DropDownNormal, DropDownHover, DropDownPressed };

// An editable combo's drop-down button shows hover only while the cursor is over the button, not
// over the text beside it; other combos are hovered anywhere.
DropDownState dropDownState(const QStyleOptionComboBox& combo, const QWidget* widget,
                            const QRect& button) {
    const bool dropped = combo.state & QStyle::State_On;
    if (dropped ||
        (combo.activeSubControls & QStyle::SC_ComboBoxArrow && combo.state & QStyle::State_Sunken))
        return DropDownPressed;
    if (!(combo.state & QStyle::State_MouseOver))
        return DropDownNormal;
    if (!combo.editable || !widget)
        return DropDownHover;
    const QPoint cursor = widget->mapFromGlobal(QCursor::pos()) - combo.rect.topLeft();
    return button.contains(cursor) ? DropDownHover : DropDownNormal;
}

// The roles of a palette group, each with its colour.
struct RoleColour {
    QPalette::ColorRole role;
    QRgb colour;
};

const RoleColour kActiveColours[] = {
    {QPalette::WindowText, qRgb(0, 0, 0)},
    {QPalette::Button, skin::kWindowFace},
    {QPalette::Light, qRgb(255, 255, 255)},
    {QPalette::Midlight, qRgb(227, 227, 227)},
    {QPalette::Dark, qRgb(160, 160, 160)},
    {QPalette::Mid, qRgb(200, 200, 200)},
    {QPalette::Text, qRgb(0, 0, 0)},
    {QPalette::BrightText, qRgb(255, 255, 255)},
    {QPalette::ButtonText, qRgb(0, 0, 0)},
    {QPalette::Base, qRgb(255, 255, 255)},
    {QPalette::Window, skin::kWindowFace},
    {QPalette::Shadow, qRgb(105, 105, 105)},
    {QPalette::Highlight, skin::kHighlight},
    {QPalette::HighlightedText, qRgb(255, 255, 255)},
    {QPalette::Link, qRgb(0, 102, 204)},
    {QPalette::LinkVisited, qRgb(102, 51, 153)},
    {QPalette::AlternateBase, qRgb(246, 246, 246)},
    {QPalette::NoRole, qRgb(0, 0, 0)},
    {QPalette::ToolTipBase, qRgb(255, 255, 225)},
    {QPalette::ToolTipText, qRgb(0, 0, 0)},
    {QPalette::PlaceholderText, qRgb(118, 118, 118)},
};

// What differs when disabled: grey captions and text on the window's face.
const RoleColour kDisabledColours[] = {
    {QPalette::WindowText, skin::kDisabledCaption}, {QPalette::Text, skin::kDisabledCaption},
    {QPalette::ButtonText, skin::kDisabledCaption}, {QPalette::Base, skin::kWindowFace},
    {QPalette::Highlight, qRgb(145, 145, 145)},
};

} // namespace

QPalette skin::palette() {
    QPalette colours;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const RoleColour& entry : kActiveColours)
            colours.setColor(group, entry.role, QColor::fromRgb(entry.colour));
    for (const RoleColour& entry : kDisabledColours)
        colours.setColor(QPalette::Disabled, entry.role, QColor::fromRgb(entry.colour));
    return colours;
}

void skin::drawFocusDots(QPainter& painter, const QRect& box) {
    const QColor dot = Qt::black;
    const auto dotAt = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.fillRect(QRect(x, y, 1, 1), dot);
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        dotAt(x, box.top());
        dotAt(x, box.bottom());
    }
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        dotAt(box.left(), y);
        dotAt(box.right(), y);
    }
}

SkinStyle::SkinStyle(const SkinBitmaps& bitmaps) : bitmaps_(bitmaps) {}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_IndicatorCheckBox:
        return drawCheckBox(option, painter);
    case PE_IndicatorRadioButton:
        return drawOptionButton(option, painter);
    case PE_Frame:
        if (isDropDownList(widget))
            return drawThinFrame(option, painter);
        if (option->state & (State_Sunken | State_Raised))
            return drawFrame(option, painter);
        break;
    case PE_FrameLineEdit:
        return drawFrame(option, painter);
    case PE_FrameFocusRect:
        // Shown whatever gave the focus, the mouse as well as the keyboard, as on the buttons.
        return skin::drawFocusDots(*painter, option->rect);
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    switch (element) {
    case CE_ProgressBarGroove:
        return; // the contents draw the whole bar
    case CE_ProgressBarContents:
        return drawProgressBar(option, painter);
    case CE_HeaderSection:
        return drawHeaderSection(option, painter, widget);
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (control == CC_ComboBox)
        return drawComboBox(option, painter, widget);
    if (control == CC_Slider)
        return drawSlider(option, painter, widget);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (control == CC_SpinBox && spin && spin->frame)
        drawThinFrame(option, painter);
}

// A push button is wide enough for its caption and icon with the skin's margins beside them,
// whatever the desktop style's own margins are.
QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                  const QSize& contents, const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_PushButton)
        size.setWidth(std::max(size.width(), contents.width() + 2 * skin::kCaptionMargin));
    return size;
}

// A drop-down list's frame is wide enough for both of its rings, so that the list's items never
// cover the white one.
int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const {
    if (metric == PM_DefaultFrameWidth && isDropDownList(widget))
        return kDropDownFrameWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// A combo box's list drops below the box, as on Windows, rather than opening over it around the
// current item: placing it so measures every item first, which takes seconds with the tens of
// thousands of station names a listener may have.
int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void SkinStyle::drawCheckBox(const QStyleOption* option, QPainter* painter) const {
    const QSize size = option->rect.size();
    Canvas box = canvasFor(painter, size, qRgb(255, 255, 255));
    const QRect inside(1, 1, size.width() - 2, size.height() - 2);
    const bool pressed = option->state & State_Sunken;
    if (enabled(option)) {
        frame(box, QRect(QPoint(), size), pressed ? skin::kFramePressedCheck : skin::kFrameEnabled);
        if (pressed)
            nineGrid(box, inside, bitmaps_.radioFaces, skin::kCheckPressedStrip, {});
        else if (option->state & State_MouseOver)
            nineGrid(box, inside, bitmaps_.radioFaces, skin::kCheckHoverStrip, {});
    } else {
        frame(box, QRect(QPoint(), size), skin::kFrameDisabled);
    }
    const auto centred = [&](const QRect& part) {
        return QPoint((size.width() - part.width()) / 2, (size.height() - part.height()) / 2);
    };
    if (option->state & State_On) {
        const QRect mark = enabled(option) ? skin::kCheckEnabled : skin::kCheckDisabled;
        keyed(box, centred(mark), bitmaps_.skinGlyphs, mark);
    } else if (option->state & State_NoChange) {
        const QRect mark = enabled(option) ? skin::kSquareEnabled : skin::kSquareDisabled;
        keyed(box, centred(mark), bitmaps_.skinGlyphs, mark);
    }
    painter->drawImage(option->rect.topLeft(), box.image);
}

void SkinStyle::drawOptionButton(const QStyleOption* option, QPainter* painter) const {
    const QSize size = option->rect.size();
    Canvas circle = canvasFor(painter, size, qRgba(0, 0, 0, 0));
    int state = 0;
    if (!enabled(option))
        state = 3;
    else if (option->state & State_Sunken)
        state = 2;
    else if (option->state & State_MouseOver)
        state = 1;
    nineGrid(circle, QRect(QPoint(), size), bitmaps_.radioFaces, skin::radioFace(state),
             {5, 5, 5, 5}, kKeyColour);
    if (option->state & State_On) {
        const QRect dot = enabled(option) ? skin::kDotEnabled : skin::kDotDisabled;
        keyed(circle, QPoint((size.width() - dot.width()) / 2, (size.height() - dot.height()) / 2),
              bitmaps_.skinGlyphs, dot);
    }
    painter->drawImage(option->rect.topLeft(), circle.image);
}

// A one-pixel frame; a focused field's is doubled in the focus colour.
void SkinStyle::drawFrame(const QStyleOption* option, QPainter* painter) const {
    painter->save();
    painter->setPen(QColor::fromRgb(frameColour(option)));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    if (focused(option))
        painter->drawRect(option->rect.adjusted(1, 1, -2, -2));
    painter->restore();
}

// The desktop's slider, with the focus mark around it.
void SkinStyle::drawSlider(const QStyleOptionComplex* option, QPainter* painter,
                           const QWidget* widget) const {
    QProxyStyle::drawComplexControl(CC_Slider, option, painter, widget);
    if (focused(option))
        skin::drawFocusDots(*painter, option->rect);
}

void SkinStyle::drawProgressBar(const QStyleOption* option, QPainter* painter) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar)
        return;
    const QRect area = option->rect;
    painter->fillRect(area, Qt::white);
    const qint64 span = qint64(bar->maximum) - bar->minimum;
    if (span > 0 && bar->progress > bar->minimum) {
        const double fraction = double(bar->progress - bar->minimum) / double(span);
        const bool vertical = !(bar->state & State_Horizontal);
        QRect filled = area;
        if (vertical)
            filled.setTop(area.bottom() + 1 - qRound(fraction * area.height()));
        else
            filled.setWidth(qRound(fraction * area.width()));
        painter->fillRect(filled, QColor::fromRgb(skin::kProgressFill));
    }
    painter->save();
    painter->setPen(QColor::fromRgb(frameColour(option)));
    painter->drawRect(area.adjusted(0, 0, -1, -1));
    painter->restore();
}

void SkinStyle::drawHeaderSection(const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    int state = 0;
    const auto* section = qstyleoption_cast<const QStyleOptionHeader*>(option);
    const QVariant hot = widget ? widget->property(skin::kHotItem) : QVariant();
    if (section && hot.isValid()) {
        // The skin's own tracking, which works whether the sections are clickable or not.
        if (section->section == widget->property(skin::kPressedItem).toInt())
            state = 2;
        else if (section->section == hot.toInt())
            state = 1;
    } else if (option->state & State_Sunken) {
        state = 2;
    } else if (option->state & State_MouseOver) {
        state = 1;
    }
    Canvas item = canvasFor(painter, option->rect.size(), qRgb(255, 255, 255));
    nineGrid(item, QRect(QPoint(), option->rect.size()), bitmaps_.headerFaces,
             skin::headerFace(state), {1, 1, 1, 1});
    painter->drawImage(option->rect.topLeft(), item.image);
}

// The whole combo is composed at the screen's pixels and drawn at once, so that its frame stays
// whole under the drop-down button at any scale.
void SkinStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo)
        return QProxyStyle::drawComplexControl(CC_ComboBox, option, painter, widget);
    const QSize size = option->rect.size();
    Canvas whole = canvasFor(painter, size, qRgb(255, 255, 255));
    frame(whole, QRect(QPoint(), size), frameColour(option));
    if (focused(option))
        frame(whole, QRect(QPoint(1, 1), size - QSize(2, 2)), skin::kFrameFocused);
    const QRect button = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget)
                             .translated(-option->rect.topLeft())
                             .intersected(QRect(QPoint(), size).adjusted(1, 1, -1, -1));
    if (!button.isEmpty()) {
        switch (dropDownState(*combo, widget, button)) {
        case DropDownPressed:
            nineGrid(whole, button, bitmaps_.comboParts, skin::kComboPressed, {2, 1, 1, 1});
            break;
        case DropDownHover:
            nineGrid(whole, button, bitmaps_.comboParts, skin::kComboHover, {2, 1, 1, 1});
            break;
        case DropDownNormal:
            break;
        }
        const QRect arrow = enabled(option) ? skin::kArrowEnabled : skin::kArrowDisabled;
        keyed(whole,
              button.topLeft() + QPoint((button.width() - arrow.width()) / 2,
                                        (button.height() - arrow.height()) / 2),
              bitmaps_.comboParts, arrow);
    }
    painter->drawImage(option->rect.topLeft(), whole.image);
}

} // namespace quillora
