// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/ui/skinner.h"

#include "skin/ui/skin_raster.h"
#include "skin/ui/skin_style.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

namespace quillora {

namespace {

constexpr int kFadeMs = 15;
constexpr int kFadeStep = 3;
constexpr int kLeaveLevel = 140;
constexpr int kReleaseLevel = 60;
enum FaceState { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

// A rectangle with each corner pixel cut off: the rounded outline of a push button.
QRegion roundedRegion(const QSize& size) {
    QRegion region(QRect(QPoint(), size));
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    for (const QPoint& corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        region -= QRegion(corner.x(), corner.y(), 1, 1);
    return region;
}

// Push buttons and tool buttons (the recorder's tool bars) wear the faces; check boxes and option
// buttons are drawn by the style.
QAbstractButton* facedButton(QWidget* widget) {
    if (auto* push = qobject_cast<QPushButton*>(widget))
        return push->isFlat() ? nullptr : push; // a flat button keeps its own painting
    return qobject_cast<QToolButton*>(widget);
}

// The header whose sections a widget shows: the header itself or its viewport, which takes the
// mouse.
QHeaderView* headerOf(QWidget* widget) {
    if (auto* header = qobject_cast<QHeaderView*>(widget))
        return header;
    return qobject_cast<QHeaderView*>(widget->parentWidget());
}

// The line edit of an editable combo box: the cursor over it is off the drop-down button.
QComboBox* comboOfLineEdit(QWidget* widget) {
    if (!qobject_cast<QLineEdit*>(widget))
        return nullptr;
    return qobject_cast<QComboBox*>(widget->parentWidget());
}

// The caption as shown, without its key letter's mark: "是(&Y)" shows "是(Y)", "&&" one "&".
QString withoutKeyMark(const QString& text) {
    QString shown;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size())
            ++at;
        shown += text[at];
    }
    return shown;
}

// The caption whole, its key letter underlined, where it fits; cut short with an ellipsis where
// it does not, which it answers. It is measured as shown: eliding it with the key letter's mark
// would count the mark too, and cut captions such as "是(&Y)" that just fit.
bool drawCaption(QPainter& painter, const QString& text, const QRect& box) {
    constexpr int flags = Qt::AlignCenter | Qt::TextSingleLine;
    const QFontMetrics metrics = painter.fontMetrics();
    if (metrics.size(Qt::TextShowMnemonic, text).width() <= box.width()) {
        painter.drawText(box, flags | Qt::TextShowMnemonic, text);
        return false;
    }
    const QString shown = metrics.elidedText(withoutKeyMark(text), Qt::ElideRight, box.width());
    painter.drawText(box, flags, shown);
    return shown != withoutKeyMark(text);
}

// A widget that takes no palette from its parent: a window, a widget with a style sheet, whose
// palette the sheet fixes as it was when the sheet came, and the children of one, which take
// the desktop's.
bool inheritsNoPalette(const QWidget* widget) {
    const auto styled = [](const QWidget* at) {
        return at && at->testAttribute(Qt::WA_StyleSheet);
    };
    return widget->isWindow() || styled(widget) || styled(widget->parentWidget());
}

} // namespace

Skinner::Skinner() = default;

Skinner::~Skinner() {
    for (QWidget* widget : QSet<QWidget*>(attached_))
        detach(widget);
    if (watchingApplication_ && qApp)
        qApp->removeEventFilter(this);
}

bool Skinner::isSkinned(const QWidget* widget) const {
    return attached_.contains(const_cast<QWidget*>(widget));
}

int Skinner::skinWindow(QWidget* window) {
    if (!window || isSkinned(window))
        return 0;
    attachTree(window);
    return 1;
}

int Skinner::unskinWindow(QWidget* window) {
    if (!window || !isSkinned(window))
        return 0;
    const QList<QWidget*> descendants = window->findChildren<QWidget*>();
    for (QWidget* child : descendants)
        if (isSkinned(child) && !child->isWindow())
            detach(child);
    detach(window);
    return 1;
}

void Skinner::attachTree(QWidget* window) {
    // Combo boxes make their drop-down lists when these first open, and size them before showing
    // them: a list skinned only as it shows would be sized for the desktop's thinner frame and
    // scroll. Made now, each list is attached with the rest and sized for the skin's frame.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        combo->view();
    attach(window);
    const QList<QWidget*> descendants = window->findChildren<QWidget*>();
    for (QWidget* child : descendants)
        if (!isSkinned(child))
            attach(child);
}

void Skinner::attach(QWidget* widget) {
    if (!bitmaps_) {
        bitmaps_ = std::make_unique<SkinBitmaps>(SkinBitmaps::build());
        style_ = std::make_unique<SkinStyle>(*bitmaps_);
    }
    if (!watchingApplication_ && qApp) {
        qApp->installEventFilter(this); // to catch the windows skinned windows raise
        watchingApplication_ = true;
    }
    // One filter on the application sees the events of every attached widget.
    attached_.insert(widget);
    connect(widget, &QObject::destroyed, this, [this, widget] { forget(widget); });
    widget->setStyle(style_.get());
    if (inheritsNoPalette(widget))
        giveSkinPalette(widget);
    if (auto* header = qobject_cast<QHeaderView*>(widget)) {
        header->setProperty(skin::kHotItem, -1);
        header->setProperty(skin::kPressedItem, -1);
    }
    if (!widget->testAttribute(Qt::WA_Hover)) {
        widget->setAttribute(Qt::WA_Hover);
        hoverGiven_.insert(widget);
    }
    if (QAbstractButton* button = facedButton(widget)) {
        auto skin = std::make_shared<ButtonSkin>();
        skin->state = button->isEnabled() ? Normal : Disabled;
        skin->fade.setInterval(kFadeMs);
        connect(&skin->fade, &QTimer::timeout, this, [this, button] {
            if (const auto found = buttons_.value(button))
                fadeStep(button, *found);
        });
        buttons_.insert(button, skin);
        renderFaces(button, *skin);
        skin->shown = skin->faces[static_cast<size_t>(skin->state)];
        button->setMask(roundedRegion(button->size()));
    }
    widget->update();
}

// A window and what it holds paint with the skin's colours, every role of them, so that a dark
// desktop theme neither shows through nor comes in when it changes later; so do the widgets the
// window's palette does not reach. The widget's own palette, where it had one, is kept for
// detaching.
void Skinner::giveSkinPalette(QWidget* widget) {
    paletteGiven_.insert(widget, widget->testAttribute(Qt::WA_SetPalette)
                                     ? std::optional<QPalette>(widget->palette())
                                     : std::nullopt);
    widget->setPalette(skin::palette());
}

void Skinner::detach(QWidget* widget) {
    disconnect(widget, &QObject::destroyed, this, nullptr);
    widget->setStyle(nullptr);
    if (paletteGiven_.contains(widget))
        widget->setPalette(paletteGiven_.value(widget).value_or(QPalette()));
    if (qobject_cast<QHeaderView*>(widget)) {
        widget->setProperty(skin::kHotItem, QVariant());
        widget->setProperty(skin::kPressedItem, QVariant());
    }
    if (hoverGiven_.remove(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    if (buttons_.remove(widget))
        widget->clearMask();
    widget->update();
    forget(widget);
}

// A widget that went, or was detached: the shared bitmaps go with the last one.
void Skinner::forget(QWidget* widget) {
    buttons_.remove(widget);
    hoverGiven_.remove(widget);
    paletteGiven_.remove(widget);
    if (attached_.remove(widget))
        releaseWhenUnused();
}

void Skinner::releaseWhenUnused() {
    if (!attached_.isEmpty())
        return;
    style_.reset();
    bitmaps_.reset();
    if (watchingApplication_ && qApp)
        qApp->removeEventFilter(this);
    watchingApplication_ = false;
}

int Skinner::skinProperty(const QWidget* widget, const QString& name) const {
    if (name == QLatin1String(skin::kHotItem) || name == QLatin1String(skin::kPressedItem)) {
        const QVariant index = widget->property(name.toLatin1().constData());
        return index.isValid() && isSkinned(widget) ? index.toInt() : -1;
    }
    const auto skin = buttons_.value(const_cast<QWidget*>(widget));
    if (!skin)
        return -1;
    if (name == QLatin1String("OLDSTATE"))
        return skin->state;
    if (name == QLatin1String("ALPHALEVEL"))
        return skin->alpha;
    if (name == QLatin1String("TIMERID"))
        return skin->fade.isActive() ? 1 : 0;
    if (name == QLatin1String("MOUSEFLAG"))
        return skin->mouse ? 1 : 0;
    if (name == QLatin1String("BLENDS"))
        return skin->blends;
    if (name == QLatin1String("CAPTIONCUT"))
        return skin->captionCut ? 1 : 0;
    return -1;
}

// The program's other windows are caught as they show while the skin is on: message boxes,
// dialogs, the windows one window opens for another (the offline window stands in for a hidden
// main window, so "raised by the active skinned window" alone would miss it), and the drop-down
// lists of combo boxes when they first open.
void Skinner::catchRaisedWindow(QWidget* window) {
    if (!isSkinned(window) && !attached_.isEmpty())
        attachTree(window);
}

bool Skinner::eventFilter(QObject* watched, QEvent* event) {
    // Every object's events pass here while the skin is on: the cheap tests come first.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show) {
        if (widget->isWindow())
            catchRaisedWindow(widget);
        else if (!isSkinned(widget) && widget->parentWidget() && isSkinned(widget->parentWidget()))
            attachTree(widget);
    }
    if (const auto skin = buttons_.value(widget))
        return buttonEvent(static_cast<QAbstractButton*>(widget), *skin, event);
    if (!isSkinned(widget))
        return false;
    if (event->type() == QEvent::StyleChange && !paletteGiven_.contains(widget) &&
        inheritsNoPalette(widget))
        giveSkinPalette(widget); // a style sheet set after the skin
    if (QHeaderView* header = headerOf(widget); header && isSkinned(header))
        headerEvent(header, event);
    else if (QComboBox* combo = comboOfLineEdit(widget);
             combo && event->type() == QEvent::HoverEnter)
        combo->update(); // the drop-down button loses its hover face
    return false;
}

// The skin tracks a header's hot and pressed items itself: Qt tracks them only for headers whose
// sections are clickable.
void Skinner::headerEvent(QHeaderView* header, QEvent* event) {
    const auto itemAt = [header](const QPointF& at) {
        const QPoint point = at.toPoint();
        return header->logicalIndexAt(header->orientation() == Qt::Horizontal ? point.x()
                                                                              : point.y());
    };
    int hot = header->property(skin::kHotItem).toInt();
    int pressed = header->property(skin::kPressedItem).toInt();
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        if (pressed < 0)
            hot = itemAt(static_cast<QHoverEvent*>(event)->position());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressed = itemAt(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            hot = header->viewport()->underMouse() ? pressed : -1;
            pressed = -1;
        }
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        hot = -1;
        pressed = -1;
        break;
    default:
        return;
    }
    if (hot == header->property(skin::kHotItem).toInt() &&
        pressed == header->property(skin::kPressedItem).toInt())
        return;
    header->setProperty(skin::kHotItem, hot);
    header->setProperty(skin::kPressedItem, pressed);
    header->viewport()->update();
}

bool Skinner::buttonEvent(QAbstractButton* button, ButtonSkin& skin, QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(button);
        painter.drawImage(0, 0, skin.shown);
        return true; // the face is the whole button
    }
    case QEvent::Resize:
        renderFaces(button, skin);
        skin.shown = skin.faces[static_cast<size_t>(skin.state)];
        button->setMask(roundedRegion(button->size()));
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        renderFaces(button, skin); // the focus rectangle comes or goes
        skin.alpha = 0;
        startFade(skin);
        break;
    case QEvent::EnabledChange:
        // Shown at once: the disabled face is pinned, and the normal one comes back whole.
        skin.fade.stop();
        skin.state = button->isEnabled() ? Normal : Disabled;
        skin.alpha = 255;
        blend(button, skin);
        skin.alpha = 0;
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        if (!skin.mouse) {
            skin.mouse = true;
            skin.state = Hover;
            skin.alpha = 0;
            startFade(skin);
        }
        break;
    case QEvent::HoverLeave:
        skin.fade.stop();
        skin.mouse = false;
        skin.state = Hover;
        skin.alpha = kLeaveLevel;
        blend(button, skin);
        skin.state = Normal;
        skin.alpha = 0;
        startFade(skin);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        [[fallthrough]];
    case QEvent::KeyPress:
        if (event->type() == QEvent::KeyPress &&
            (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space ||
             static_cast<QKeyEvent*>(event)->isAutoRepeat()))
            break;
        skin.fade.stop();
        skin.state = Pressed;
        skin.alpha = 255;
        blend(button, skin);
        skin.alpha = 0;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        skin.mouse = false;
        skin.state = Normal;
        skin.alpha = kReleaseLevel;
        startFade(skin);
        break;
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space ||
            static_cast<QKeyEvent*>(event)->isAutoRepeat())
            break;
        skin.mouse = false;
        skin.alpha = 0;
        skin.state = Normal;
        startFade(skin);
        break;
    default:
        break;
    }
    return false;
}

// A button's icon; greyed against the skin's own colours when disabled, not the desktop's, which
// a dark theme would turn pale.
QPixmap Skinner::iconPixmap(QAbstractButton* button, bool disabled) {
    const QPixmap normal = button->icon().pixmap(button->iconSize(), QIcon::Normal);
    if (!disabled)
        return normal;
    QStyleOption option;
    option.initFrom(button);
    option.palette = button->palette();
    return button->style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
}

// The four faces at the button's size in screen pixels: the face tile stretched over the
// button, then its caption, grey when disabled, and the focus rectangle when it has the focus.
void Skinner::renderFaces(QAbstractButton* button, ButtonSkin& skin) {
    const qreal ratio = button->devicePixelRatioF();
    const int scale = std::max(1, qRound(ratio));
    const QSize size = button->size();
    for (int state = Normal; state <= Disabled; ++state) {
        QImage face(size * scale, QImage::Format_ARGB32_Premultiplied);
        face.fill(Qt::transparent);
        const QImage tile = bitmaps_->buttonFaces.copy(skin::buttonFace(state))
                                .scaled(QSize(7, skin::kFaceHeight) * scale, Qt::IgnoreAspectRatio,
                                        Qt::FastTransformation);
        stretchNineGrid(face, face.rect(), tile, tile.rect(),
                        {3 * scale, 3 * scale, 3 * scale, 3 * scale});
        face.setDevicePixelRatio(scale);
        QPainter painter(&face);
        painter.setFont(button->font());
        painter.setPen(state == Disabled ? QColor::fromRgb(skin::kDisabledCaption) : Qt::black);
        const QRect box(2, 2, size.width() - 4, size.height() - 4);
        const QRect textBox = drawIcon(painter, button, box, state == Disabled);
        skin.captionCut = !textBox.isEmpty() && drawCaption(painter, button->text(), textBox);
        if (button->hasFocus())
            skin::drawFocusDots(painter, box);
        painter.end();
        skin.faces[static_cast<size_t>(state)] = face;
    }
}

// The button's icon in its place (above the caption on a tool bar, left of it elsewhere, centred
// when alone); the box left for the caption.
QRect Skinner::drawIcon(QPainter& painter, QAbstractButton* button, const QRect& box,
                        bool disabled) {
    if (button->icon().isNull())
        return box;
    const QSize iconSize = button->iconSize();
    const QPixmap icon = iconPixmap(button, disabled);
    const auto* tool = qobject_cast<QToolButton*>(button);
    if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)) {
        painter.drawPixmap(box.center() - QPoint(iconSize.width(), iconSize.height()) / 2, icon);
        return QRect();
    }
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        const int top = box.top() + 2;
        painter.drawPixmap(box.center().x() - iconSize.width() / 2, top, icon);
        return QRect(box.left(), top + iconSize.height(), box.width(),
                     box.bottom() - top - iconSize.height());
    }
    // Beside the caption, the two centred together; a caption too long for that starts after the
    // icon and is cut short.
    constexpr int gap = 4;
    const int captionWidth =
        painter.fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    const int together = iconSize.width() + gap + captionWidth;
    const bool fits = together <= box.width();
    const int left = fits ? box.left() + (box.width() - together) / 2 : box.left() + gap;
    painter.drawPixmap(left, box.center().y() - iconSize.height() / 2, icon);
    const int captionLeft = left + iconSize.width() + gap;
    return QRect(captionLeft, box.top(), fits ? captionWidth : box.right() + 1 - captionLeft,
                 box.height());
}

// The current face over what the button shows, at the current opacity: a run of these with
// rising opacity is a cross-fade. A disabled button shows its disabled face, whatever happens.
void Skinner::blend(QAbstractButton* button, ButtonSkin& skin) {
    if (!button->isEnabled())
        skin.state = Disabled;
    if (skin.shown.size() != skin.faces[0].size())
        skin.shown = skin.faces[static_cast<size_t>(skin.state)];
    blendConstant(skin.shown, skin.faces[static_cast<size_t>(skin.state)], skin.alpha);
    ++skin.blends;
    button->update();
}

void Skinner::startFade(ButtonSkin& skin) {
    if (!skin.fade.isActive())
        skin.fade.start();
}

void Skinner::fadeStep(QAbstractButton* button, ButtonSkin& skin) {
    blend(button, skin);
    skin.alpha += kFadeStep;
    if (skin.alpha > 255) {
        skin.fade.stop();
        skin.alpha = 0;
    }
}

} // namespace quillora
