// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/second_ticker.h"

#include "platform/clock.h"

namespace quillora {

bool PassedSeconds::includesTimeOfDay(const QTime& at, qint64 withinSeconds) const {
    // Seconds from at back to last, across midnight. Example: at 23:59:58 and last 00:00:01 give
    // -86397 + 86400 = 3.
    const qint64 back = (at.secsTo(last.time()) + 86'400) % 86'400; // seconds from at to last
    return back < count() && back <= withinSeconds;
}

std::optional<PassedSeconds> SecondGate::admit(const QDateTime& now, qint64 awakeMs) {
    const qint64 second = now.toSecsSinceEpoch();
    const qint64 wallMs = now.toMSecsSinceEpoch();
    // A second already admitted yields nothing, so a timer that fires twice within one second
    // calls back once.
    if (lastSecond_ && *lastSecond_ == second)
        return std::nullopt;
    PassedSeconds seconds;
    seconds.last = now.addMSecs(-now.time().msec());
    seconds.first = seconds.last;
    if (lastSecond_ && *lastSecond_ < second) {
        // Every skipped second is included, capped at a day. Example: last admitted 100, now 104
        // gives first = last - 3, covering 101 to 104.
        seconds.first = seconds.last.addSecs(-std::min(second - *lastSecond_ - 1, qint64{86'399}));
        // Wall time that ran on while the machine was not awake, beyond the slack, marks a
        // suspend.
        seconds.afterSuspend = (wallMs - lastWallMs_) - (awakeMs - lastAwakeMs_) > kSuspendSlackMs;
    } else if (lastSecond_) {
        // With the clock set back, first stays equal to last.
        seconds.afterSuspend = true; // the clock was set back: only the present second counts
    }
    lastSecond_ = second;
    lastWallMs_ = wallMs;
    lastAwakeMs_ = awakeMs;
    return seconds;
}

void SecondGate::restartAt(const QDateTime& now, qint64 awakeMs) {
    // If this second's landing has passed, the second counts as seen; otherwise the next tick
    // reports it.
    const bool presentTickCame = now.time().msec() >= kLandingMs;
    lastSecond_ = now.toSecsSinceEpoch() - (presentTickCame ? 0 : 1);
    lastWallMs_ = now.toMSecsSinceEpoch();
    lastAwakeMs_ = awakeMs;
}

int msToNextSecond(const QDateTime& now) {
    // Lands kLandingMs into the next second, whatever the current millisecond.
    return 1000 - now.time().msec() + kLandingMs;
}

int msToNextLanding(const QDateTime& now) {
    const int msec = now.time().msec();
    // Before this second's landing, the wait is only up to it.
    return msec < kLandingMs ? kLandingMs - msec : msToNextSecond(now);
}

SecondTicker::SecondTicker(const Clock& clock, std::function<void(const PassedSeconds&)> onSeconds,
                           QObject* parent)
    : QObject(parent), clock_(clock), onSeconds_(std::move(onSeconds)) {
    // Single shot and started again from the clock after each tick, so delays never add up from
    // tick to tick.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SecondTicker::tick);
}

void SecondTicker::start() {
    timer_.start(msToNextSecond(clock_.now()));
}

void SecondTicker::stop() {
    timer_.stop();
}

void SecondTicker::resume() {
    const QDateTime now = clock_.now();
    // The gate is reset, so the seconds that passed while stopped are not reported as passed.
    gate_.restartAt(now, clock_.awakeMs());
    timer_.start(msToNextLanding(now));
}

void SecondTicker::tick() {
    if (const auto seconds = gate_.admit(clock_.now(), clock_.awakeMs()))
        onSeconds_(*seconds);
    // The clock is read again after the callback, since the callback itself may take time.
    timer_.start(msToNextSecond(clock_.now()));
}

} // namespace quillora
