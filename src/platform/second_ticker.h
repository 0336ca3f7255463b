#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace quillora {

class Clock;

// Admits each wall-clock second once: a timer that fires twice in one second, early or late,
// never examines that second twice.
class SecondGate {
public:
    bool admit(const QDateTime& now);

private:
    std::optional<qint64> last_;
};

// How long to wait from now so that the next tick lands just after the next second boundary.
int msToNextSecond(const QDateTime& now);
inline constexpr int kLandingMs = 20;

// Calls onSecond once for each wall-clock second, a little after the second begins. The timer is
// re-armed from the clock at each tick, so its ticks never drift across a boundary.
class SecondTicker : public QObject {
    Q_OBJECT
public:
    SecondTicker(const Clock& clock, std::function<void(const QDateTime&)> onSecond,
                 QObject* parent = nullptr);
    void start();

private:
    void tick();

    const Clock& clock_;
    std::function<void(const QDateTime&)> onSecond_;
    SecondGate gate_;
    QTimer timer_;
};

} // namespace quillora
