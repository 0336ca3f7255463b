// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule runner's figures:
//  1. A simulated day (86 400 s) of 48 listening plans, with timer jitter, stalls of the event
//     loop up to 5 s in 3 % of the ticks, and one 2-hour suspend: plans missed, started twice, and
//     started late against the rules (a plan without an end that fell in the suspend). Ours
//     examines every second passed and nets the actions; the reference examines only the second
//     of each tick, as a plain per-second check does.
//  2. The cost of one tick with 1 000 plans in the schedule model that the schedule window shows,
//     against a bare scan of the same texts in a vector.
#include "platform/second_ticker.h"
#include "schedule/core/listening_schedule.h"
#include "schedule/core/schedule_model.h"
#include "schedule/core/schedule_runner.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

using namespace quillora;

namespace {

const QDateTime kMidnight(QDate(2026, 12, 15), QTime(0, 0));
constexpr qint64 kSuspendFromMs = 3 * 3'600'000LL + 17'000; // 3:00:17 to 5:00:17
constexpr qint64 kSuspendMs = 2 * 3'600'000LL;

struct Outcome {
    int missed = 0;
    int twice = 0;
    int late = 0;
};

// Every half hour a plan of 20 minutes; every third one has no end.
std::vector<ListeningPlan> dayPlans() {
    std::vector<ListeningPlan> plans;
    for (int i = 0; i < 48; ++i) {
        const QTime start = QTime(0, 0).addSecs(i * 1800 + 7);
        plans.push_back({timeOfDayText(start),
                         i % 3 == 2 ? kNoEnd : timeOfDayText(start.addSecs(1200)),
                         QStringLiteral("电台%1").arg(i)});
    }
    return plans;
}

// Started while awake, or asleep at its start with its end still ahead at the waking.
bool expectedToStart(const ListeningPlan& plan) {
    const qint64 startMs = QTime::fromString(plan.startText, "H:mm:ss").msecsSinceStartOfDay();
    const bool asleep = startMs >= kSuspendFromMs && startMs < kSuspendFromMs + kSuspendMs;
    if (!asleep)
        return true;
    if (plan.endText == kNoEnd)
        return false;
    const qint64 endMs = QTime::fromString(plan.endText, "H:mm:ss").msecsSinceStartOfDay();
    return endMs > kSuspendFromMs + kSuspendMs;
}

Outcome simulateDay(bool everySecond, const ListeningSchedule& schedule, std::mt19937& random) {
    std::uniform_int_distribution<int> lateness(0, 15); // a timer fires up to 15 ms late
    std::uniform_int_distribution<int> stall(0, 5000);  // the event loop is busy that long
    std::bernoulli_distribution stalled(0.03);
    std::map<QString, int> starts;
    SecondGate gate;
    qint64 wallMs = msToNextSecond(kMidnight);
    qint64 awakeMs = wallMs;
    bool slept = false;
    while (wallMs < 86'400'000 - 10'000) {
        const QDateTime now = kMidnight.addMSecs(wallMs);
        if (const auto passed = gate.admit(now, awakeMs)) {
            const TickActions actions =
                everySecond ? runScheduleSeconds(schedule, *passed)
                            : runScheduleTick(schedule, timeOfDayText(passed->last.time()));
            if (actions.startStation)
                ++starts[*actions.startStation];
        }
        qint64 busy = lateness(random) + (stalled(random) ? stall(random) : 0);
        if (!slept && wallMs >= kSuspendFromMs) {
            slept = true;
            wallMs += kSuspendMs; // the machine sleeps: the wall clock moves, the awake time not
        }
        const qint64 next = msToNextSecond(kMidnight.addMSecs(wallMs + busy)) + busy;
        wallMs += next;
        awakeMs += next;
    }
    Outcome outcome;
    for (int row = 0; row < schedule.planCount(); ++row) {
        const ListeningPlan plan = schedule.plan(row);
        const int count = starts[plan.stationName];
        if (expectedToStart(plan) && count == 0)
            ++outcome.missed;
        if (count > 1)
            ++outcome.twice;
        if (!expectedToStart(plan) && count > 0)
            ++outcome.late;
    }
    return outcome;
}

class VectorSchedule final : public ListeningSchedule {
public:
    explicit VectorSchedule(std::vector<ListeningPlan> plans) : plans_(std::move(plans)) {}
    int planCount() const override { return static_cast<int>(plans_.size()); }
    ListeningPlan plan(int row) const override { return plans_[static_cast<size_t>(row)]; }

private:
    std::vector<ListeningPlan> plans_;
};

template <typename Tick> double microsecondsPerTick(Tick&& tick, int ticks) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i)
        tick(i);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::micro>(elapsed).count() / ticks;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::mt19937 random(20261215);
    const VectorSchedule day(dayPlans());
    for (const bool everySecond : {true, false}) {
        const Outcome outcome = simulateDay(everySecond, day, random);
        std::printf("simulated day, %s: %d of 48 plans missed, %d started twice, %d started late "
                    "against the rules\n",
                    everySecond ? "every second passed, netted"
                                : "reference, the tick's second only",
                    outcome.missed, outcome.twice, outcome.late);
    }

    ScheduleModel rows;
    std::vector<ListeningPlan> plans;
    for (int i = 0; i < 1000; ++i) {
        const ListeningPlan plan{timeOfDayText(QTime(0, 0).addSecs(i * 77)),
                                 timeOfDayText(QTime(0, 0).addSecs(i * 77 + 1800)),
                                 QStringLiteral("电台%1").arg(i)};
        rows.addPlan(plan);
        plans.push_back(plan);
    }
    const VectorSchedule bare(plans);
    const int ticks = 2000;
    int started = 0;
    const auto clock = [](int i) { return timeOfDayText(QTime(0, 0).addSecs(i * 43)); };
    const double modelCost = microsecondsPerTick(
        [&](int i) { started += runScheduleTick(rows, clock(i)).startStation ? 1 : 0; }, ticks);
    const double bareCost = microsecondsPerTick(
        [&](int i) { started += runScheduleTick(bare, clock(i)).startStation ? 1 : 0; }, ticks);
    std::printf("one tick, 1000 plans in the model: %.1f us; in a vector: %.1f us; ratio %.2f "
                "(%d starts)\n",
                modelCost, bareCost, modelCost / bareCost, started);
    return 0;
}
