// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace quillora {

class Clock;

// The wall-clock seconds one tick examines: every second after the one examined last, up to the
// present one, in order. Usually just the present second; more after the event loop stalled, and
// after the machine slept.
struct PassedSeconds {
    QDateTime first;
    QDateTime last; // the present second
    // The machine was suspended (or the clock set forward) since the last tick, rather than busy.
    bool afterSuspend = false;

    qint64 count() const { return first.secsTo(last) + 1; }
    friend bool operator==(const PassedSeconds&, const PassedSeconds&) = default;
    // True when one of the seconds, at most withinSeconds before the present one, is at the time
    // of day at.
    bool includesTimeOfDay(const QTime& at, qint64 withinSeconds = 86'399) const;
};

// Admits each wall-clock second once, and every second a stall skipped: a timer that fires twice
// in one second, early or late, never examines a second twice, and one that fires late never
// skips one. Spans reach back a day at most.
class SecondGate {
public:
    std::optional<PassedSeconds> admit(const QDateTime& now, qint64 awakeMs);
    // Goes on from now as a gate that had admitted every second whose tick has come: the seconds
    // before are never admitted, the present one still is while its tick has not come yet.
    void restartAt(const QDateTime& now, qint64 awakeMs);

private:
    std::optional<qint64> lastSecond_;
    qint64 lastWallMs_ = 0;
    qint64 lastAwakeMs_ = 0;
};

// A gap in the wall clock this much longer than the awake time that passed is a suspend.
inline constexpr qint64 kSuspendSlackMs = 3000;

// How long to wait from now so that the next tick lands just after the next second boundary.
int msToNextSecond(const QDateTime& now);
inline constexpr int kLandingMs = 20;
// How long to wait from now for the next tick of a ticker that had been running all along: the
// present second's, when its landing has not come yet.
int msToNextLanding(const QDateTime& now);

// Calls onSeconds for the seconds passed, a little after each second begins. The timer is re-armed
// from the clock at each tick, so its ticks never drift across a boundary.
class SecondTicker : public QObject {
    Q_OBJECT
public:
    SecondTicker(const Clock& clock, std::function<void(const PassedSeconds&)> onSeconds,
                 QObject* parent = nullptr);
    void start();
    // Rests: no tick until resume().
    void stop();
    // Starts again as if it had been running all along: the seconds of the rest are never
    // examined, the present one still is when its tick would not have come yet.
    void resume();
    bool isRunning() const { return timer_.isActive(); }

private:
    void tick();

    const Clock& clock_;
    std::function<void(const PassedSeconds&)> onSeconds_;
    SecondGate gate_;
    QTimer timer_;
};

} // namespace quillora
