// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace quillora {

// Runs an action after a while: the waits between a transfer's attempts. Tests pass one that
// notes the wait and runs the action at once.
class Delays {
public:
    virtual ~Delays() = default;
    // Runs action after ms, unless context has gone by then.
    virtual void after(int ms, QObject* context, std::function<void()> action) = 0;
};

class TimerDelays final : public Delays {
public:
    void after(int ms, QObject* context, std::function<void()> action) override {
        QTimer::singleShot(ms, context, std::move(action));
    }
};

} // namespace quillora
