// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ui/press_time.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quillora {

namespace {

// A press is handled this long after it happened at most, on a machine that is busy but still
// answers; an older stamp is taken for one of another clock.
constexpr qint64 kLongestAgeMs = 10'000;
// A coarse clock may stamp an event a little ahead of the fine clock read just after it.
constexpr qint64 kClockGrainMs = 20;

} // namespace

std::optional<PressTime> momentOfInputEvent(quint64 timestamp, PressTime now) {
    if (timestamp == 0)
        return std::nullopt;
    const auto nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // The age in the 32 bits the stamp keeps: the difference wraps as the stamps do.
    const auto age =
        static_cast<qint32>(static_cast<quint32>(nowMs.count()) - static_cast<quint32>(timestamp));
    if (age < -kClockGrainMs || age > kLongestAgeMs)
        return std::nullopt;
    return PressTime(nowMs) - std::chrono::milliseconds(std::max<qint32>(age, 0));
}

ButtonPressTime::ButtonPressTime(QAbstractButton* button) : QObject(button) {
    button->installEventFilter(this);
    // A button says it is pressed while it handles the press event, whose stamp was just taken;
    // pressed without such an event (a shortcut's animated click) it has no moment to give.
    connect(button, &QAbstractButton::pressed, this,
            [this] { pressedAt_ = std::exchange(eventMoment_, std::nullopt); });
}

bool ButtonPressTime::eventFilter(QObject* watched, QEvent* event) {
    const bool mousePress = event->type() == QEvent::MouseButtonPress &&
                            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool keyPress = event->type() == QEvent::KeyPress &&
                          (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                           static_cast<QKeyEvent*>(event)->key() == Qt::Key_Select);
    if (mousePress || keyPress) {
        eventMoment_ = momentOfInputEvent(static_cast<QInputEvent*>(event)->timestamp(),
                                          std::chrono::steady_clock::now());
        // Kept only for this event: one that presses nothing (a disabled button) leaves none.
        QMetaObject::invokeMethod(
            this, [this] { eventMoment_.reset(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillora
