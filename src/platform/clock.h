// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <ctime>

namespace quillora {

// Gives the current local date and time. Tests pass a fake so that time-dependent logic runs on
// a clock they control.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds the machine has been awake, from some fixed point: it does not move while the
    // machine is suspended, nor when the wall clock is set.
    virtual qint64 awakeMs() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 awakeMs() const override {
        timespec awake{};
        clock_gettime(CLOCK_MONOTONIC, &awake); // stops during a suspend, unlike CLOCK_BOOTTIME
        return static_cast<qint64>(awake.tv_sec) * 1000 + awake.tv_nsec / 1'000'000;
    }
};

} // namespace quillora
