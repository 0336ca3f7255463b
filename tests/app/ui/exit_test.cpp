// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/offline_window.h"
#include "platform/mci/mci.h"
#include "program_fixture.h"
#include "schedule/ui/schedule_window.h"
#include "support/wait.h"

#include <QApplication>
#include <QPointer>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

class Exit : public test::ProgramFixture {
protected:
    QStringList storedKeys() const { return fake.settings->values.keys(); }
};

// The six settings an accepted exit writes, compared whole and in this order.
const QStringList kStoredKeys = {"Channels",          "Rate",        "Resolution", "SaveFormat",
                                 "WaveAutomaticSave", "WaveFileName"};

} // namespace

// Each row gives the mode the device reports and whether the session is ending; the answer is
// always No, so an asked case must stay open.
TEST_F(Exit, TheMainWindowAsksWhileItsRecorderRecordsAndNoKeepsItOpen) {
    const struct {
        const char* deviceMode;
        bool sessionEnding;
        bool asked;
    } cases[] = {
        {"stopped", false, false},
        {"recording", false, true},
        {"recording", true, false},
        {"recording ", false, false}, // only the exact word counts as recording
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.deviceMode) + (c.sessionEnding ? " at session end" : ""));
        // A fresh program per case, so no window is left closed by an earlier one.
        makeProgram();
        fake.dialogs->shown.clear();
        fake.process->ends = 0;
        fake.session->ending = c.sessionEnding;
        fake.dialogs->questionAnswers = {false};
        MainWindow& main = start(true);
        fake.mci->answers["status capture mode"] = QString::fromUtf8(c.deviceMode);
        // The recorder reads the device mode only when it ticks, so the new answer is seen before
        // the close.
        main.recorder().tick();

        // With No queued, the close fails exactly when the question was asked.
        EXPECT_EQ(main.close(), !c.asked);

        ASSERT_EQ(fake.dialogs->shown.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(fake.dialogs->shown.front().text,
                      QStringLiteral("正在录音，您确定要关闭吗？"));
        }
        EXPECT_EQ(fake.process->ends, c.asked ? 0 : 1);
    }
}

TEST_F(Exit, MainWindowExitSavesTheSettingsClosesTheOtherWindowsAndEndsOnce) {
    MainWindow& main = start(false);
    QPointer<OfflineWindow> offline = &windows->offlineWindow();
    QPointer<ScheduleWindow> schedule = &windows->scheduleWindow();
    // Current values must reach storage: 8000 is stored as "8000" and false as "False".
    context->recording.sampleRate = 8000;
    context->recording.automaticSave = false;

    EXPECT_TRUE(main.close());
    // The other windows are deleted after the close returns; the QPointer checks below say which
    // one stayed.
    waitUntil([&] { return offline.isNull() && schedule.isNull(); }, 2000);

    EXPECT_TRUE(offline.isNull());
    EXPECT_TRUE(schedule.isNull());
    EXPECT_EQ(storedKeys(), kStoredKeys);
    EXPECT_EQ(fake.settings->values["Rate"], "8000");
    EXPECT_EQ(fake.settings->values["WaveAutomaticSave"], "False");
    EXPECT_FALSE(windows->skin().isSkinned(&main));
    EXPECT_EQ(fake.process->ends, 1);
    // The capture device is closed once, by whichever window's exit comes first.
    EXPECT_EQ(fake.mci->commands.count("close capture"), 1);
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
}

TEST_F(Exit, ClosingTheOfflineWindowAloneEndsTheProgramWithTheSettingsSaved) {
    start(false);
    OfflineWindow& offline = windows->offlineWindow();
    EXPECT_TRUE(offline.close());
    EXPECT_EQ(storedKeys(), kStoredKeys);
    EXPECT_EQ(fake.process->ends, 1);
}

TEST_F(Exit, OfflineWindowAsksTheSameQuestionWhileRecording) {
    start(false);
    OfflineWindow& offline = windows->offlineWindow();
    fake.mci->answers["status capture mode"] = "recording";
    // Tick makes the offline window's recorder see the recording mode before the close.
    offline.recorder().tick();
    fake.dialogs->questionAnswers = {false};
    EXPECT_FALSE(offline.close());
    EXPECT_TRUE(offline.isVisible());
    EXPECT_EQ(fake.process->ends, 0);
    // Nothing is stored when the close is refused.
    EXPECT_TRUE(fake.settings->values.isEmpty());
}

// The session ends the program (a termination signal does the same): failing exit steps are
// logged, not shown, since no box may hold the end up.
TEST_F(Exit, TheSessionsEndShowsNoBoxEvenWhenExitStepsFail) {
    start(false);
    // Closing the device fails and the settings store refuses writes, so both exit steps fail.
    fake.mci->results["close capture"] = mci::kInvalidDevice; // the device never opened
    fake.settings->writable = false;
    fake.session->ending = true;

    windows->endForSession();

    EXPECT_TRUE(fake.dialogs->shown.isEmpty())
        << fake.dialogs->messageTexts().join(" | ").toStdString();
    // The device close is still attempted once even though it fails.
    EXPECT_EQ(fake.mci->commands.count("close capture"), 1);
    EXPECT_EQ(fake.process->ends, 1);
}

// An exit step that fails is told before the program ends, after the windows have closed; a later
// start handed over while that box is open brings no window back.
TEST_F(Exit, AFailedExitStepIsToldAndALaterStartMeanwhileBringsNoWindowBack) {
    MainWindow& main = start(true);
    // Only the device close fails here, so the exit must report that failure in a box.
    fake.mci->results["close capture"] = mci::kInvalidDevice;
    // Counts visible MainWindow instances among the top-level widgets.
    const auto mainWindows = [] {
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            shown += qobject_cast<MainWindow*>(window) && window->isVisible() ? 1 : 0;
        return shown;
    };
    // -1 means the hook never ran, which fails the check that expects 0.
    int mainWindowsWhileOpen = -1;
    // Runs while the failure box is open: a later start is handed over then, and the visible main
    // windows are counted.
    fake.dialogs->whileMessageOpen = [&](const QString&) {
        windows->laterStart();
        mainWindowsWhileOpen = mainWindows();
    };

    // The close itself succeeds, but the process ends only after the failure box.
    EXPECT_TRUE(main.close());
    EXPECT_EQ(fake.process->ends, 0);
    EXPECT_TRUE(waitUntil([&] { return fake.process->ends == 1; }, 5000));

    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList{"Closing MCI failed!"});
    EXPECT_EQ(mainWindowsWhileOpen, 0);
}
