// The schedule runner's figures:
//  1. Tick alignment over a simulated day (86 400 s) with timer jitter and handler stalls up to
//     300 ms: seconds missed and seconds examined twice, for the runner's re-armed single-shot
//     timer and, as the reference, a plain repeating 1000 ms timer.
//  2. The cost of one tick with 1 000 plans in the schedule window's list, against a bare scan of
//     the same texts in a vector.
#include "platform/second_ticker.h"
#include "schedule/core/listening_schedule.h"
#include "schedule/core/schedule_runner.h"
#include "schedule/ui/schedule_window.h"

#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

using namespace quillora;

namespace {

struct Outcome {
    int missed = 0;
    int twice = 0;
};

const QDateTime kMidnight(QDate(2026, 12, 15), QTime(0, 0));

Outcome simulateDay(bool realigned, std::mt19937& random) {
    std::uniform_int_distribution<int> lateness(0, 15);  // a timer fires up to 15 ms late
    std::uniform_int_distribution<int> earliness(0, 10); // ... and now and then early
    std::uniform_int_distribution<int> stall(0, 300);    // the thread is busy that long
    std::bernoulli_distribution early(0.02);
    std::bernoulli_distribution stalled(0.05);
    const qint64 dayMs = 86'400'000;
    std::map<qint64, int> examined;
    SecondGate gate;
    qint64 now = 0;
    qint64 due = realigned ? msToNextSecond(kMidnight) : 1000;
    while (due < dayMs) {
        now = due + (early(random) ? -earliness(random) : lateness(random));
        const QDateTime when = kMidnight.addMSecs(now);
        if (!realigned || gate.admit(when))
            ++examined[now / 1000];
        if (stalled(random))
            now += stall(random);
        due = realigned ? now + msToNextSecond(kMidnight.addMSecs(now)) : due + 1000;
        if (due <= now)
            due = now;
    }
    Outcome outcome;
    for (qint64 second = 1; second < 86'400; ++second) {
        const auto it = examined.find(second);
        if (it == examined.end())
            ++outcome.missed;
        else if (it->second > 1)
            ++outcome.twice;
    }
    return outcome;
}

class VectorSchedule final : public ListeningSchedule {
public:
    explicit VectorSchedule(std::vector<ListeningPlan> plans) : plans_(std::move(plans)) {}
    int rowCount() const override { return static_cast<int>(plans_.size()); }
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
    QApplication app(argc, argv);
    std::mt19937 random(20261215);
    const Outcome ours = simulateDay(true, random);
    const Outcome plain = simulateDay(false, random);
    std::printf("simulated day, re-armed second timer: %d seconds missed, %d examined twice\n",
                ours.missed, ours.twice);
    std::printf("simulated day, plain 1000 ms timer:   %d seconds missed, %d examined twice\n",
                plain.missed, plain.twice);

    QTreeWidget list;
    std::vector<ListeningPlan> plans;
    for (int i = 0; i < 1000; ++i) {
        const ListeningPlan plan{timeOfDayText(QTime(0, 0).addSecs(i * 77)),
                                 timeOfDayText(QTime(0, 0).addSecs(i * 77 + 1800)),
                                 QStringLiteral("电台%1").arg(i)};
        setPlan(new QTreeWidgetItem(&list), plan);
        plans.push_back(plan);
    }
    const ListViewSchedule rows(&list);
    const VectorSchedule bare(plans);
    const int ticks = 2000;
    int started = 0;
    const auto clock = [](int i) { return timeOfDayText(QTime(0, 0).addSecs(i * 43)); };
    const double listCost = microsecondsPerTick(
        [&](int i) { started += RunScheduleTick(rows, clock(i)).startStation ? 1 : 0; }, ticks);
    const double bareCost = microsecondsPerTick(
        [&](int i) { started += RunScheduleTick(bare, clock(i)).startStation ? 1 : 0; }, ticks);
    std::printf("one tick, 1000 plans in the list: %.1f us; in a vector: %.1f us; ratio %.2f "
                "(%d starts)\n",
                listCost, bareCost, listCost / bareCost, started);
    return 0;
}
