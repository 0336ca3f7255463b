#include "plans.h"
#include "platform/second_ticker.h"
#include "schedule/core/schedule_runner.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(RunScheduleTick, StartsTheFirstPlanOfEqualStartTimesAndStopsOnce) {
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
        const TickActions actions = RunScheduleTick(plans, QString::fromUtf8(c.clock));
        EXPECT_EQ(actions.startStation, c.start) << c.clock;
        EXPECT_EQ(actions.stop, c.stop) << c.clock;
    }
}

TEST(RunScheduleTick, PlanWithEqualStartAndEndStartsAndStopsInOneTick) {
    const TickActions actions =
        RunScheduleTick(test::Plans{{"7:00:00", "7:00:00", "CRI新闻"}}, "7:00:00");
    EXPECT_EQ(actions.startStation, QStringLiteral("CRI新闻"));
    EXPECT_TRUE(actions.stop);
    EXPECT_FALSE(RunScheduleTick(test::Plans{}, "7:00:00").stop);
}

TEST(SecondGate, ExaminesEachSecondOnceHoweverTheTimerFires) {
    const QDateTime base(QDate(2026, 12, 15), QTime(9, 0, 0));
    SecondGate gate;
    EXPECT_TRUE(gate.admit(base.addMSecs(20)));
    EXPECT_FALSE(gate.admit(base.addMSecs(990))); // an early tick in the same second
    EXPECT_TRUE(gate.admit(base.addMSecs(1300))); // a late tick lands in the next second
    EXPECT_FALSE(gate.admit(base.addMSecs(1999)));
    EXPECT_TRUE(gate.admit(base.addMSecs(2000)));
}

TEST(SecondGate, NextTickLandsJustAfterTheNextBoundary) {
    const QDate day(2026, 12, 15);
    EXPECT_EQ(msToNextSecond(QDateTime(day, QTime(9, 0, 0, 0))), 1000 + kLandingMs);
    EXPECT_EQ(msToNextSecond(QDateTime(day, QTime(9, 0, 0, 980))), 20 + kLandingMs);
    EXPECT_EQ(msToNextSecond(QDateTime(day, QTime(9, 0, 0, 320))), 680 + kLandingMs);
}
