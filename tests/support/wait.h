// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <functional>

namespace quillora::test {

// Runs the event loop until done() holds or the time is up; returns done().
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop until sender emits signal, or the time is up; true when it did. The
// connection ends with the wait, so that a later emission touches nothing of it.
template <typename Sender, typename Signal>
bool waitForSignal(const Sender* sender, Signal signal, int timeoutMs = 10000) {
    bool fired = false;
    const QMetaObject::Connection connection =
        QObject::connect(sender, signal, [&fired] { fired = true; });
    const bool done = waitUntil([&fired] { return fired; }, timeoutMs);
    QObject::disconnect(connection);
    return done;
}

// Runs the event loop for a while.
inline void spin(int ms) {
    waitUntil([] { return false; }, ms);
}

} // namespace quillora::test
