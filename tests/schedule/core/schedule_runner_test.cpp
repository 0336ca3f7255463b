// SPDX-License-Identifier: GPL-3.0-or-later
#include "plans.h"
#include "platform/second_ticker.h"
#include "schedule/core/schedule_runner.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(runScheduleTick, StartsTheFirstPlanOfEqualStartTimesAndStopsOnce) {
    const test::Plans plans{{"9:00:00", "9:30:00", "环球资讯"},
                            {"9:00:00", "9:30:00", "北京音乐"},
                            {"9:30:00", "不确定", "英国BBC"},
                            {"23:30:00", "0:30:00", "美国之音"}};
    const struct {
        const char* clock;
        std::optional<QString> start;
        bool stop;
    } cases[] = {
        {"9:00:00", "环球资讯", false},
        {"9:30:00", "英国BBC", true},    // one plan ends as another starts: start, then stop
        {"0:30:00", std::nullopt, true}, // an end past midnight
        {"09:00:00", std::nullopt, false},
        {"9:00:01", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const TickActions actions = runScheduleTick(plans, QString::fromUtf8(c.clock));
        EXPECT_EQ(actions.startStation, c.start) << c.clock;
        EXPECT_EQ(actions.stop, c.stop) << c.clock;
    }
}

TEST(runScheduleTick, PlanWithEqualStartAndEndStartsAndStopsInOneTick) {
    const TickActions actions =
        runScheduleTick(test::Plans{{"7:00:00", "7:00:00", "CRI新闻"}}, "7:00:00");
    EXPECT_EQ(actions.startStation, QStringLiteral("CRI新闻"));
    EXPECT_TRUE(actions.stop);
    EXPECT_FALSE(runScheduleTick(test::Plans{}, "7:00:00").stop);
}

TEST(SecondGate, ExaminesEachSecondOnceHoweverTheTimerFires) {
    const QDateTime base(QDate(2026, 12, 15), QTime(9, 0, 0));
    SecondGate gate;
    // The awake time moves with the wall clock unless said otherwise.
    const auto admit = [&](qint64 ms, qint64 asleepMs = 0) {
        return gate.admit(base.addMSecs(ms), 5'000'000 + ms - asleepMs);
    };
    const auto span = [&](qint64 firstSecond, qint64 lastSecond, bool suspended) {
        return std::optional(
            PassedSeconds{base.addSecs(firstSecond), base.addSecs(lastSecond), suspended});
    };
    EXPECT_EQ(admit(20), span(0, 0, false));
    EXPECT_EQ(admit(990), std::nullopt);       // an early tick in the same second
    EXPECT_EQ(admit(1300), span(1, 1, false)); // a late tick lands in the next second
    EXPECT_EQ(admit(1999), std::nullopt);
    EXPECT_EQ(admit(6500), span(2, 6, false)); // a stall: every second it skipped, in order
    EXPECT_EQ(admit(7200'000, 7200'000 - 7000), span(7, 7200, true)); // asleep for two hours
    EXPECT_EQ(admit(7200'000 + 3 * 86'400'000LL),
              span(3 * 86'400 + 7200 - 86'399, 3 * 86'400 + 7200, false)); // a day back
    EXPECT_EQ(admit(60'000), span(60, 60, true)); // the clock set back: the present second only
}

// Restarted after a rest, the gate goes on as if it had run all along: the rest's seconds are
// not taken for a stall, the present second is admitted only while its tick is still to come,
// and a late first tick still admits every second from there on.
TEST(SecondGate, ARestartGoesOnFromThePresentSecond) {
    const QDateTime base(QDate(2026, 12, 15), QTime(8, 0, 0));
    struct Case {
        const char* name;
        qint64 restartMs; // from base
        qint64 tickMs;
        std::optional<std::pair<qint64, qint64>> admitted; // first and last second, from base
    };
    const std::vector<Case> cases{
        {"the present tick came", 500, 900, std::nullopt},
        {"the next second", 500, 1020, std::pair{1, 1}},
        {"the present tick still to come", 5, 20, std::pair{0, 0}},
        {"the present tick still to come, the first tick late", 5, 2300, std::pair{0, 2}},
        {"restarted in the second before, the first tick late", -500, 1400, std::pair{0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecondGate gate;
        ASSERT_TRUE(gate.admit(base.addSecs(-3600), 1'000'000)); // an hour before the rest
        gate.restartAt(base.addMSecs(c.restartMs), 9'000'000 + c.restartMs);
        const auto admitted = gate.admit(base.addMSecs(c.tickMs), 9'000'000 + c.tickMs);
        if (!c.admitted) {
            EXPECT_EQ(admitted, std::nullopt);
            continue;
        }
        EXPECT_EQ(admitted, std::optional(PassedSeconds{base.addSecs(c.admitted->first),
                                                        base.addSecs(c.admitted->second), false}));
    }
}

TEST(canStartOrStop, OnlyPlansWhoseStartOrEndTheClockReaches) {
    EXPECT_FALSE(canStartOrStop(test::Plans{}));
    EXPECT_TRUE(canStartOrStop(test::Plans{{"8:00:00", "不确定", "a"}}));
    EXPECT_TRUE(canStartOrStop(test::Plans{{"08:00:00", "8:30:00", "a"}}));
    EXPECT_FALSE(canStartOrStop(test::Plans{{"08:00:00", "不确定", "a"}, {"x", "25:00:00", "b"}}));
}

TEST(SecondGate, NextTickLandsJustAfterTheNextBoundary) {
    const QDate day(2026, 12, 15);
    EXPECT_EQ(msToNextSecond(QDateTime(day, QTime(9, 0, 0, 0))), 1000 + kLandingMs);
    EXPECT_EQ(msToNextSecond(QDateTime(day, QTime(9, 0, 0, 980))), 20 + kLandingMs);
    EXPECT_EQ(msToNextSecond(QDateTime(day, QTime(9, 0, 0, 320))), 680 + kLandingMs);
}

TEST(runScheduleSeconds, StallsAndSuspendsMissNoPlanAndApplyOnlyTheFinalState) {
    const test::Plans plans{{"7:00:00", "7:30:00", "环球资讯"},
                            {"7:00:00", "8:00:00", "北京音乐"},
                            {"7:45:00", "不确定", "英国BBC"},
                            {"23:59:59", "0:00:02", "美国之音"}};
    const QDate day(2026, 12, 15);
    const auto seconds = [&](QTime first, QTime last, bool suspended) {
        const QDateTime end(first <= last ? day : day.addDays(1), last);
        return PassedSeconds{QDateTime(day, first), end, suspended};
    };
    const struct {
        PassedSeconds passed;
        std::optional<QString> start;
        bool stop;
        const char* what;
    } cases[] = {
        {seconds({7, 0, 0}, {7, 0, 0}, false), "环球资讯", false, "a second as it comes"},
        {seconds({6, 59, 58}, {7, 0, 3}, false), "环球资讯", false, "a start in a stall"},
        {seconds({7, 29, 59}, {7, 30, 2}, false), std::nullopt, true, "a stop in a stall"},
        {seconds({7, 44, 0}, {7, 46, 0}, false), "英国BBC", false, "a start without end"},
        {seconds({7, 29, 0}, {7, 50, 0}, false), "英国BBC", false, "a stop, then a start"},
        {seconds({7, 40, 0}, {8, 0, 5}, false), std::nullopt, true, "a start, then a stop"},
        {seconds({23, 59, 58}, {0, 0, 1}, false), "美国之音", false, "across midnight"},
        {seconds({6, 0, 0}, {7, 15, 0}, true), "环球资讯", false, "woken with the end ahead"},
        {seconds({7, 40, 0}, {7, 50, 0}, true), std::nullopt, false, "no late start without end"},
        {seconds({7, 20, 0}, {7, 50, 0}, true), std::nullopt, true, "a stop while asleep"},
        {seconds({6, 0, 0}, {9, 0, 0}, true), std::nullopt, true, "a whole plan while asleep"},
        {seconds({8, 0, 1}, {8, 30, 0}, false), std::nullopt, false, "nothing due"},
    };
    for (const auto& c : cases) {
        const TickActions actions = runScheduleSeconds(plans, c.passed);
        EXPECT_EQ(actions.startStation, c.start) << c.what;
        EXPECT_EQ(actions.stop, c.stop) << c.what;
    }
}
