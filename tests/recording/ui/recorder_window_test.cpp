// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"
#include "recording/core/engine.h"
#include "recording/core/exit_sequence.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "recording/ui/recorder_window.h"
#include "support/widgets.h"

#include <QPointer>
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
            RecorderServices{.engine = engine,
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
    Engine engine{*fake.mci, settings};
    ExitSequence exit{settings, engine, *fake.settings, *fake.process};
    DeferredAsker asker{*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle};
    RecordingSettingsModel settingsModel{RecordingSettingsServices{.engine = engine,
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
