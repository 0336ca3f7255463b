// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/mci.h"

#include <QObject>
#include <optional>

class QAbstractButton;

namespace quillora {

// When an input event happened, from its timestamp, on the steady clock; now: the steady clock's
// present. Display servers stamp input events in milliseconds of their own clock, which on Linux
// desktops (X.Org, Xwayland, Wayland compositors) is the monotonic clock the steady clock reads,
// cut to 32 bits. A stamp that does not read as a moment of the last ten seconds on that clock
// (none, a remote display's clock, or the counters that synthesized events carry) tells
// nothing: none then.
std::optional<PressTime> momentOfInputEvent(quint64 timestamp, PressTime now);

// When a button was last pressed (mouse button or Space down), by the input event's own stamp,
// so that a click handled late on a busy machine still acts at the moment the user pressed. None
// where the press carried no usable stamp (a click from the keyboard's shortcut or from a test):
// it then acts when it is handled.
class ButtonPressTime : public QObject {
public:
    explicit ButtonPressTime(QAbstractButton* button);
    std::optional<PressTime> pressedAt() const { return pressedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<PressTime> eventMoment_; // of the press event being handled, if any
    std::optional<PressTime> pressedAt_;
};

} // namespace quillora
