// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/listening_schedule.h"
#include "schedule/core/schedule_rules.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(computeEndText, AddsTheDurationToTheStartAndWrapsAtMidnight) {
    const struct {
        const char *hour, *minute, *second, *duration, *end;
    } cases[] = {
        {"9", "05", "00", "5分钟", "9:10:00"},    {"7", "59", "30", "1分钟", "8:00:30"},
        {"23", "30", "00", "60分钟", "0:30:00"},  {"22", "00", "00", "300分钟", "3:00:00"},
        {"23", "59", "30", "1分钟", "0:00:30"},   {"9", "00", "00", "不确定", "不确定"},
        {"9", "00", "00", "25", "9:25:00"},       // a typed number counts as minutes
        {"9", "00", "00", "1.5分钟", "9:01:30"},  // 90 seconds
        {"9", "00", "00", "abc", "9:00:00"},      // no leading number: no duration
        {"9", "00", "00", "  30分钟", "9:30:00"}, // leading blanks are skipped
        {"9", "00", "00", "1.5.5", "9:01:30"},    // one decimal point at most
        {"9", "00", "00", "0.0125", "9:00:01"},   // 0.75 s rounds to 1
        {"9", "00", "00", "0.00833", "9:00:00"},  // 0.4998 s rounds to 0
        {"0", "00", "00", "1440分钟", "0:00:00"}, // a whole day
    };
    // Streaming the duration on failure names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(computeEndText(QString::fromUtf8(c.hour), QString::fromUtf8(c.minute),
                                 QString::fromUtf8(c.second), QString::fromUtf8(c.duration)),
                  QString::fromUtf8(c.end))
            << c.duration;
}

// Negative durations and those too large give no end at all rather than a wrapped time. The limit
// lies between 35791394 and 35791395 minutes, since 35791394 still yields a value from midnight.
TEST(computeEndText, NegativeOrOutOfRangeDurationsGiveNoEnd) {
    for (const char* duration : {"-5分钟", "-0.5", "99999999999", "35791395"})
        EXPECT_FALSE(computeEndText("9", "00", "00", QString::fromUtf8(duration)).has_value())
            << duration;
    EXPECT_TRUE(computeEndText("0", "00", "00", "35791394").has_value());
}

TEST(DurationSeconds, RoundsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(durationSeconds("0.025"), 2); // 1.5 s
    EXPECT_EQ(durationSeconds("0.075"), 4); // 4.5 s
}

// The first failing check decides the message. The order is empty fields, non-digits, a leading
// zero on the hour, an hour of 24 or more, then minute and second, which must be exactly two
// digits below 60. So "07","5","" reports the empty second rather than the padded hour, and "-1"
// fails as non-digits.
TEST(validateStartTime, ChecksRunInOrderAndAdmitOnlyTheHMMSSForm) {
    const QString empty = QStringLiteral("请输正确的时间（时、分、秒）！");
    const QString digits = QStringLiteral("请输入正确的时间（必须是阿拉伯数字）！");
    const QString zero = QStringLiteral("请输入正确的时间（小时前面不能加“0”）！");
    const QString hour24 = QStringLiteral("“小时”不能等于或大于24，请重新输入！");
    const QString minute =
        QStringLiteral("请输入正确的时间（分钟是个位数时前面要加“0”，同时不能等于或大于60）！");
    const QString second =
        QStringLiteral("请输入正确的时间（秒是个位数时前面要加“0”，同时不能等于或大于60）！");
    const struct {
        const char *h, *m, *s;
        std::optional<QString> message;
    } cases[] = {
        {"7", "05", "00", std::nullopt},  {"0", "00", "00", std::nullopt},
        {"23", "59", "59", std::nullopt}, {"07", "05", "00", zero},
        {"24", "05", "00", hour24},       {"123", "05", "00", hour24},
        {"7", "5", "00", minute},         {"7", "60", "00", minute},
        {"7", "05", "", empty},           {"7", "1a", "00", digits},
        {"", "x", "00", empty},           {"7", "05", "7", second},
        {"7", "05", "61", second},        {"-1", "05", "00", digits},
        {"07", "5", "", empty},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateStartTime(c.h, c.m, c.s), c.message) << c.h << ':' << c.m << ':' << c.s;
}

// The proposal is the first whole minute more than ten seconds after now. At 8:03:49 the minute
// 8:04 is 11 s away and qualifies; at 8:03:50 it is exactly 10 s away, so 8:05 is proposed.
// 23:59:30 wraps to 0:00.
TEST(defaultStartTime, ProposesTheFirstWholeMinuteMoreThanTenSecondsAhead) {
    const struct {
        QTime now;
        const char *hour, *minute;
    } cases[] = {{QTime(10, 59, 55), "11", "01"},
                 {QTime(10, 59, 20), "11", "00"},
                 {QTime(23, 59, 30), "0", "00"},
                 {QTime(8, 3, 49), "8", "04"},
                 {QTime(8, 3, 50), "8", "05"}};
    for (const auto& c : cases) {
        const ProposedStart proposal = defaultStartTime(QDateTime(QDate(2026, 12, 15), c.now));
        EXPECT_EQ(proposal.hour, c.hour) << c.now.toString().toStdString();
        EXPECT_EQ(proposal.minute, c.minute) << c.now.toString().toStdString();
    }
}

// Only the hour drops its leading zero, while minutes and seconds keep two digits, matching the
// form validateStartTime accepts.
TEST(TimeOfDayText, HourWithoutLeadingZero) {
    EXPECT_EQ(timeOfDayText(QTime(0, 5, 0)), "0:05:00");
    EXPECT_EQ(timeOfDayText(QTime(9, 30, 15)), "9:30:15");
    EXPECT_EQ(timeOfDayText(QTime(23, 59, 59)), "23:59:59");
}
