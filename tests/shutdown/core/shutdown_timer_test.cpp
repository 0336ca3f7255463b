// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/core/shutdown_timer.h"

#include <gtest/gtest.h>

using namespace quillora;

// The preset adds ten minutes and drops the seconds, wrapping past midnight. For example, 10:49:30
// gives 10:59:00, 23:55:00 gives 0:05, and 14:50:00 gives 15:00.
TEST(ShutdownTimer, ClockPresetIsTenMinutesAheadAtSecondZero) {
    const struct {
        QTime now;
        int hour, minute;
    } cases[] = {{QTime(10, 49, 30), 10, 59},
                 {QTime(23, 55, 0), 0, 5},
                 {QTime(14, 50, 0), 15, 0},
                 {QTime(0, 0, 0), 0, 10}};
    for (const auto& c : cases) {
        const ClockTime preset = presetClockTime(c.now);
        EXPECT_EQ(preset.hour, c.hour) << c.now.toString().toStdString();
        EXPECT_EQ(preset.minute, c.minute) << c.now.toString().toStdString();
        EXPECT_EQ(preset.second, 0);
    }
}

// Hour, minute and second values are written without zero padding, as in 14:5:0.
TEST(ShutdownTimer, LabelsWithoutLeadingZeros) {
    EXPECT_EQ(clockModeLabel(QStringLiteral("关机"), {14, 5, 0}),
              QStringLiteral("关机时间为：14:5:0"));
    EXPECT_EQ(countdownLabel(Countdown{0, 30, 0}, QStringLiteral("关机")),
              QStringLiteral("倒计时 0小时30分钟0秒后关机"));
}

// readCountdown returns either a Countdown or a non-empty reason. Empty fields count as zero and
// overflow is carried upward: 1 h 90 min 75 s is 9075 seconds, giving 2 h 31 min 15 s. The test
// accepts up to 32767 hours; 32767 h 60 min carries to 32768 and is refused. Decimals, letters and
// out-of-range numbers are refused, while surrounding spaces are accepted.
TEST(ShutdownTimer, TypedCountdownsCarryOverAndBadOnesAreRefused) {
    const struct {
        const char *hours, *minutes, *seconds;
        // When h is -1 the case expects a refusal, and m and s are not read.
        int h, m, s; // -1: refused
    } cases[] = {
        {"0", "30", "0", 0, 30, 0},
        {"", "5", "", 0, 5, 0},
        {"1", "90", "75", 2, 31, 15},
        {"32767", "0", "0", 32767, 0, 0},
        {"32767", "60", "0", -1, 0, 0},
        {"40000", "0", "0", -1, 0, 0},
        {"99999999999999999999", "0", "0", -1, 0, 0},
        {"1.5", "0", "0", -1, 0, 0},
        {"abc", "0", "0", -1, 0, 0},
        {" 2 ", "0", "0", 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        const auto read = readCountdown(QString::fromUtf8(c.hours), QString::fromUtf8(c.minutes),
                                        QString::fromUtf8(c.seconds));
        if (c.h < 0) {
            ASSERT_TRUE(std::holds_alternative<QString>(read));
            EXPECT_FALSE(std::get<QString>(read).isEmpty());
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Countdown>(read));
        const Countdown countdown = std::get<Countdown>(read);
        EXPECT_EQ(countdown.hours, c.h);
        EXPECT_EQ(countdown.minutes, c.m);
        EXPECT_EQ(countdown.seconds, c.s);
    }
}

// 30 minutes takes 1800 decrements to reach zero. One more gives the label -1 h 59 min 59 s, which
// is not zero, so zero is met only once.
TEST(ShutdownTimer, ACountdownOfTSecondsIsZeroAfterTTicksAndThenGoesBelowZero) {
    Countdown countdown{0, 30, 0};
    int ticks = 0;
    while (!countdown.atZero()) {
        countdown.decrement();
        ++ticks;
    }
    EXPECT_EQ(ticks, 1800); // the action comes on the tick after: 1801
    countdown.decrement();
    EXPECT_EQ(countdownLabel(countdown, QStringLiteral("关机")),
              QStringLiteral("倒计时 -1小时59分钟59秒后关机"));
    EXPECT_FALSE(countdown.atZero());
}

// The cases expect a clock time to be due when it falls within a tick's span, even if the span has
// passed it, but only by up to 60 seconds. 14:04:30 to 14:06:00 is due, while 14:06:01 is not.
// After a suspend, only a span that ends exactly on the time is due. Matching uses the full hour,
// so 2:05:00 does not match 14:05:00.
TEST(ShutdownTimer, ClockModeIsDueOnItsSecondOrAfterAShortStallNeverAfterASuspend) {
    const ClockTime at{14, 5, 0};
    const QDate day(2026, 12, 15);
    const auto span = [&](QTime first, QTime last, bool suspended) {
        return PassedSeconds{QDateTime(day, first), QDateTime(day, last), suspended};
    };
    const struct {
        PassedSeconds seconds;
        bool due;
        const char* what;
    } cases[] = {
        {span({14, 5, 0}, {14, 5, 0}, false), true, "the second itself"},
        {span({14, 5, 1}, {14, 5, 1}, false), false, "a second later"},
        {span({14, 4, 59}, {14, 4, 59}, false), false, "a second early"},
        {span({2, 5, 0}, {2, 5, 0}, false), false, "another hour"},
        {span({14, 4, 58}, {14, 5, 4}, false), true, "a stall of seconds"},
        {span({14, 4, 30}, {14, 6, 0}, false), true, "missed a minute ago"},
        {span({14, 4, 30}, {14, 6, 1}, false), false, "missed longer ago"},
        {span({13, 0, 0}, {14, 30, 0}, true), false, "asleep at the time"},
        {span({13, 0, 0}, {14, 5, 0}, true), true, "woken on the second itself"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockTimeDue(c.seconds, at), c.due) << c.what;
}
