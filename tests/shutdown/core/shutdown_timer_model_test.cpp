// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/core/shutdown_timer_model.h"
#include "support/fakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillora;
using Mode = ShutdownTimerModel::Mode;

namespace {

// Builds the span of wall-clock time one tick covers, from first to last, with a flag for a span
// that crossed a suspend.
PassedSeconds seconds(const QDateTime& first, const QDateTime& last, bool afterSuspend = false) {
    return PassedSeconds{first, last, afterSuspend};
}

class ShutdownTimerModelTest : public ::testing::Test {
protected:
    // Counts the recorded calls that contain "exit", that is, the power actions that reached the
    // fake.
    int exits() const { return static_cast<int>(power.calls.filter("exit").size()); }
    // One ordinary tick at the fixed time: a span of zero length with no suspend.
    void tickOnce() { model.tick(seconds(now, now)); }

    fakes::FakePowerControl power;
    QStringList saved;
    // The date format has no leading zeros on month or day. beforePowerAction appends to saved, so
    // a test can check it ran before the fake's exit call.
    ShutdownTimerModel model{{.power = power,
                              .dateTimeText = DateTimeText{QStringLiteral("yyyy-M-d")},
                              .beforePowerAction = [this] { saved << "recording saved"; }}};
    QDateTime now{QDate(2026, 12, 15), QTime(10, 49, 30)};
};

} // namespace

// The first tick sets the caption and emits once. A second tick in the same second leaves the
// caption unchanged and emits nothing, and ticking alone never arms the model.
TEST_F(ShutdownTimerModelTest, TheCaptionFollowsTheClockArmedOrNot) {
    QSignalSpy caption(&model, &ShutdownTimerModel::clockCaptionChanged);
    tickOnce();
    EXPECT_EQ(model.clockCaption(), QStringLiteral("当前系统时间：2026-12-15 10:49:30"));
    tickOnce(); // the same second: nothing changes
    EXPECT_EQ(caption.size(), 1);
    EXPECT_FALSE(model.armed());
}

TEST_F(ShutdownTimerModelTest, ACountdownCountsDownFiresOnceAndCancelDisarms) {
    QSignalSpy armed(&model, &ShutdownTimerModel::armedChanged);
    QSignalSpy normalised(&model, &ShutdownTimerModel::countdownArmed);
    // An empty hours text counts as zero, and 62 seconds is carried into 1 minute 2 seconds.
    // countdownArmed reports this normalised value once.
    ASSERT_TRUE(model.armCountdown("", "0", "62", QStringLiteral("重启")));
    EXPECT_TRUE(model.armed());
    EXPECT_EQ(model.mode(), Mode::Countdown);
    ASSERT_EQ(normalised.size(), 1);
    EXPECT_EQ(model.countdown().minutes, 1);
    EXPECT_EQ(model.countdown().seconds, 2);
    EXPECT_EQ(model.information(), QStringLiteral("倒计时 0小时1分钟2秒后重启"));

    // From now to now + 61 spans 62 seconds counting both ends, which takes 1:02 exactly to zero.
    model.tick(seconds(now, now.addSecs(61))); // a stall: every second counts
    EXPECT_EQ(model.information(), QStringLiteral("倒计时 0小时0分钟0秒后重启"));
    // At zero, this tick fires the restart, "exit 6", with the recording saved first; the suspend
    // span of 400 seconds is counted as only one tick.
    model.tick(seconds(now, now.addSecs(400), true)); // a suspend counts as one second
    EXPECT_EQ(power.calls.last(), "exit 6");
    EXPECT_EQ(saved, QStringList{"recording saved"});
    // The countdown is now below zero, so a further tick is expected not to fire again.
    tickOnce();
    EXPECT_EQ(exits(), 1);

    model.cancel();
    EXPECT_FALSE(model.armed());
    EXPECT_TRUE(model.information().isEmpty());
    // armedChanged is expected twice, once for arming and once for cancel, so firing leaves the
    // model armed.
    EXPECT_EQ(armed.size(), 2);
}

// A non-numeric hours text is refused: the model stays idle and refused carries a non-empty
// reason.
TEST_F(ShutdownTimerModelTest, ARefusedCountdownStaysIdleAndSaysWhy) {
    QSignalSpy refused(&model, &ShutdownTimerModel::refused);
    EXPECT_FALSE(model.armCountdown("3x", "0", "0", QStringLiteral("关机")));
    EXPECT_FALSE(model.armed());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused.front().at(0).toString().isEmpty());
}

// While armed, setMode is ignored. The tick at 14:04:59 does not fire, 14:05:00 fires, and the
// same second on the next day fires again, giving two exits.
TEST_F(ShutdownTimerModelTest, ClockModeFiresOnItsSecondEveryDayAndTheModeIsKeptWhileArmed) {
    model.setMode(Mode::ClockTime);
    model.armClockTime({14, 5, 0}, QStringLiteral("注销"));
    EXPECT_EQ(model.information(), QStringLiteral("注销时间为：14:5:0"));
    model.setMode(Mode::Countdown); // the options are locked while armed
    EXPECT_EQ(model.mode(), Mode::ClockTime);

    const QDate today(2026, 12, 15);
    for (const QDateTime& at :
         {QDateTime(today, QTime(14, 4, 59)), QDateTime(today, QTime(14, 5, 0)),
          QDateTime(today.addDays(1), QTime(14, 5, 0))})
        model.tick(seconds(at, at));
    EXPECT_EQ(exits(), 2);
    EXPECT_EQ(power.calls.last(), "exit 4");
}
