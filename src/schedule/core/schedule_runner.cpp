#include "schedule/core/schedule_runner.h"

#include "platform/clock.h"

namespace quillora {

TickActions RunScheduleTick(const ListeningSchedule& schedule, const QString& clockText) {
    TickActions actions;
    const int rows = schedule.rowCount();
    for (int row = 0; row < rows; ++row) {
        const ListeningPlan plan = schedule.plan(row);
        if (plan.StartText == clockText) {
            actions.startStation = plan.StationName;
            break;
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (schedule.plan(row).EndText == clockText) {
            actions.stop = true;
            break;
        }
    }
    return actions;
}

bool SecondGate::admit(const QDateTime& now) {
    const qint64 second = now.toSecsSinceEpoch();
    if (last_ && *last_ == second)
        return false;
    last_ = second;
    return true;
}

int msToNextSecond(const QDateTime& now) {
    return 1000 - now.time().msec() + kLandingMs;
}

SecondTicker::SecondTicker(const Clock& clock, std::function<void(const QDateTime&)> onSecond,
                           QObject* parent)
    : QObject(parent), clock_(clock), onSecond_(std::move(onSecond)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SecondTicker::tick);
}

void SecondTicker::start() {
    timer_.start(msToNextSecond(clock_.now()));
}

void SecondTicker::tick() {
    const QDateTime now = clock_.now();
    if (gate_.admit(now))
        onSecond_(now);
    timer_.start(msToNextSecond(clock_.now()));
}

} // namespace quillora
