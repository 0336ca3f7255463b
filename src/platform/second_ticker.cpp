#include "platform/second_ticker.h"

#include "platform/clock.h"

namespace quillora {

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
