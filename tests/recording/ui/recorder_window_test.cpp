// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"
#include "recording/core/capture_control.h"
#include "recording/core/exit_sequence.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "recording/ui/press_time.h"
#include "recording/ui/recorder_window.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <chrono>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::child;

namespace {

// The shell with its recorder, as the offline window has it, and nothing else.
class ShellWindow final : public RecorderWindow {
public:
    explicit ShellWindow(RecorderWindowServices services)
        : RecorderWindow(std::move(services), RecorderWindowKind::Offline, QStringLiteral("定时")) {
        bindRecorderControls(new QSlider(client()), new QLabel(client()));
    }

protected:
    void layoutPass() override {}
};

class RecorderWindowTest : public ::testing::Test {
protected:
    RecorderWindowTest() {
        fake.mci->answers["status capture mode"] = "stopped";
        window = new ShellWindow(RecorderWindowServices{
            RecorderServices{.captureControl = captureControl,
                             .settings = settings,
                             .settingsModel = settingsModel,
                             .store = *fake.settings,
                             .clock = *fake.clock,
                             .asker = asker,
                             .dateTimeText = DateTimeText{QStringLiteral("yyyy-M-d")},
                             .recordingsFolder = "/r",
                             .spoolFolder = "/spool",
                             .encoder = *fake.encoder},
            programExitServices(*fake.session, *fake.dialogs, exit, [this] { ++closesRefused; }),
            [] {}});
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    ~RecorderWindowTest() override { delete window.data(); }

    QToolButton* button(const char* name) { return child<QToolButton>(window, name); }
    QString panel(int number) {
        return child<QLabel>(window, QStringLiteral("StatusBar1Panel%1").arg(number).toUtf8())
            ->text();
    }

    fakes::FakePlatform fake;
    RecordingSettings settings;
    CaptureControl captureControl{*fake.mci, settings};
    ExitSequence exit{settings, captureControl, *fake.settings, *fake.process};
    DeferredAsker asker{*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle};
    RecordingSettingsModel settingsModel{RecordingSettingsServices{.captureControl = captureControl,
                                                                   .settings = settings,
                                                                   .clock = *fake.clock,
                                                                   .asker = asker,
                                                                   .dateTimeText = {}}};
    int closesRefused = 0;
    QPointer<ShellWindow> window;
};

} // namespace

TEST_F(RecorderWindowTest, ButtonsReachTheModelAndTheControlsFollowIt) {
    EXPECT_TRUE(button("cmdRecord")->isEnabled());
    EXPECT_FALSE(button("cmdStop")->isEnabled());
    EXPECT_EQ(button("cmdShijian")->text(), QStringLiteral("定时"));
    EXPECT_EQ(button("cmdmore")->toolTip(), QStringLiteral("更多电台"));

    button("cmdRecord")->click();
    EXPECT_TRUE(fake.mci->commands.contains("record capture"));
    EXPECT_FALSE(button("cmdRecord")->isEnabled());
    EXPECT_TRUE(button("cmdStop")->isEnabled());

    fake.mci->answers["status capture mode"] = "recording";
    window->recorder().tick();
    EXPECT_EQ(panel(1), QStringLiteral("录音机:"));
    EXPECT_EQ(panel(2), QStringLiteral("正在录音"));
    EXPECT_EQ(panel(3), window->recorder().statisticsText());
    EXPECT_EQ(child<QLabel>(window, "StatisticsLabel")->text(), panel(3));

    // Sound the server dropped is told in the first panel; a new recording starts without it.
    fake.mci->answers["status capture overflow"] = "true";
    window->recorder().tick();
    EXPECT_EQ(panel(1), kDroppedSoundNotice);

    fake.mci->answers["status capture position"] = "4200";
    button("cmdStop")->click();
    EXPECT_TRUE(button("cmdSave")->isEnabled());
    EXPECT_EQ(child<QSlider>(window, "Slider1")->maximum(), 4200);
    EXPECT_EQ(panel(1), kDroppedSoundNotice);
}

TEST_F(RecorderWindowTest, ClosingWhileRecordingAsksAndNoKeepsTheWindow) {
    fake.mci->answers["status capture mode"] = "recording";
    window->recorder().tick();
    fake.dialogs->questionAnswers = {false, true};

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closesRefused, 1);
    EXPECT_EQ(fake.process->ends, 0);

    EXPECT_TRUE(window->close());
    EXPECT_EQ(fake.dialogs->shown.size(), 2);
    EXPECT_EQ(fake.process->ends, 1);
    EXPECT_TRUE(fake.mci->commands.contains("close capture"));
}

namespace {

qint64 steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How a button is pressed, and the stamp its events carry.
struct Press {
    const char* name;
    bool key;                    // Space on the button, else the left mouse button
    std::optional<qint64> ageMs; // a stamp of the monotonic clock this long ago, cut to 32 bits
    quint64 stamp;               // else this stamp
    bool carriesMoment;          // the command says when the press came
};

// Presses and releases the button with events stamped for a press at atMs of the monotonic clock.
void press(QToolButton* button, const Press& how, qint64 atMs) {
    const quint64 stamp = how.ageMs ? static_cast<quint32>(atMs) : how.stamp;
    const auto send = [button, stamp](QInputEvent&& event) {
        event.setTimestamp(stamp);
        QApplication::sendEvent(button, &event);
    };
    if (how.key) {
        send(QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        send(QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        return;
    }
    const QPointF at(4, 4);
    send(QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier));
    send(QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier));
}

// The command the press should give: with the press's moment where its stamp tells one.
QString expected(const char* command, const Press& how, qint64 pressedAtMs) {
    return how.carriesMoment ? QStringLiteral("%1 at %2").arg(command).arg(pressedAtMs)
                             : QString::fromLatin1(command);
}

class RecorderWindowPressTest : public RecorderWindowTest,
                                public ::testing::WithParamInterface<Press> {};

} // namespace

// 录音 and 停止 act at the moment of their press, however late the click is handled: a press
// stamped by the display server's monotonic clock says when it came; one without a usable
// stamp acts when it is handled.
TEST_P(RecorderWindowPressTest, RecordAndStopCarryTheMomentOfTheirPress) {
    const Press& how = GetParam();
    const qint64 recordAt = steadyNowMs() - how.ageMs.value_or(0);
    press(button("cmdRecord"), how, recordAt);
    ASSERT_FALSE(fake.mci->commands.isEmpty());
    EXPECT_TRUE(fake.mci->commands.contains(expected("record capture", how, recordAt)))
        << fake.mci->commands.join(" | ").toStdString();
    EXPECT_TRUE(button("cmdStop")->isEnabled());

    fake.mci->answers["status capture mode"] = "recording";
    window->recorder().tick();
    const qint64 stopAt = steadyNowMs() - how.ageMs.value_or(0);
    press(button("cmdStop"), how, stopAt);
    EXPECT_TRUE(fake.mci->commands.contains(expected("stop capture", how, stopAt)))
        << fake.mci->commands.join(" | ").toStdString();
    EXPECT_TRUE(button("cmdRecord")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, RecorderWindowPressTest,
    ::testing::Values(Press{"MouseStampedLate", false, 700, 0, true},
                      Press{"SpaceStampedLate", true, 300, 0, true},
                      Press{"MouseJustNow", false, 0, 0, true},
                      Press{"NoStamp", false, std::nullopt, 0, false},
                      Press{"ACounterOfItsOwn", false, std::nullopt, 12345, false},
                      Press{"AheadOfTheClock", false, -5000, 0, false},
                      Press{"LongerAgoThanAnyHandling", true, 60'000, 0, false}),
    [](const ::testing::TestParamInfo<Press>& param) { return std::string(param.param.name); });

// A question between the press and the start (a recording waits to be saved): the new recording
// starts when the question is answered, not at the press.
TEST_F(RecorderWindowTest, AfterAQuestionTheRecordingStartsAtTheAnswer) {
    const Press late{"late", false, 500, 0, true};
    press(button("cmdRecord"), late, steadyNowMs() - 500);
    fake.mci->answers["status capture mode"] = "recording";
    window->recorder().tick();
    press(button("cmdStop"), late, steadyNowMs() - 500);
    ASSERT_TRUE(window->recorder().recordingWaiting());
    fake.mci->answers["status capture mode"] = "stopped";
    fake.mci->commands.clear();
    fake.dialogs->questionAnswers = {true};

    press(button("cmdRecord"), late, steadyNowMs() - 500);
    ASSERT_TRUE(test::waitUntil([&] { return fake.dialogs->shown.size() == 1; }, 5000));
    ASSERT_TRUE(
        test::waitUntil([&] { return fake.mci->commands.contains("record capture"); }, 5000))
        << fake.mci->commands.join(" | ").toStdString();
    EXPECT_EQ(fake.mci->commands.filter("record capture").size(), 1);
}

// A stamp tells when its event came where it reads as a moment of the last ten seconds on the
// monotonic clock, in the 32 bits display servers keep; any other stamp tells nothing.
TEST(MomentOfInputEvent, ReadsStampsOfTheMonotonicClockAndNothingElse) {
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        qint64 nowMs;
        quint64 stamp;
        std::optional<qint64> momentMs;
    } cases[] = {
        {"just now", 5'000'000, 5'000'000, 5'000'000},
        {"handled 0.7 s late", 5'000'000, 4'999'300, 4'999'300},
        {"handled 9.9 s late", 5'000'000, 4'990'100, 4'990'100},
        {"cut to 32 bits, 50 days after boot", 0x1'0000'0000LL + 1'000, 700, 0x1'0000'0000LL + 700},
        {"cut to 32 bits across the wrap", 0x1'0000'0000LL + 100, 0xFFFF'FF00, 0xFFFF'FF00},
        {"a coarse clock a few ms ahead", 5'000'000, 5'000'004, 5'000'000},
        {"no stamp", 5'000'000, 0, std::nullopt},
        {"older than any handling", 5'000'000, 4'980'000, std::nullopt},
        {"ahead of the clock", 5'000'000, 5'002'000, std::nullopt},
        {"a counter from zero", 5'000'000, 1'234, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moment = momentOfInputEvent(c.stamp, PressTime(milliseconds(c.nowMs)));
        ASSERT_EQ(moment.has_value(), c.momentMs.has_value());
        if (moment) {
            EXPECT_EQ(std::chrono::duration_cast<milliseconds>(moment->time_since_epoch()).count(),
                      *c.momentMs);
        }
    }
}
