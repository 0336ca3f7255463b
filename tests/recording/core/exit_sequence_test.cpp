// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"
#include "platform/mci/mci.h"
#include "product/titles.h"
#include "recording/core/capture_control.h"
#include "recording/core/exit_sequence.h"
#include "recording/core/user_asker.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quillora;

// A question is asked only while recording or holding an unsaved recording, and never when the
// session is ending. The answer then decides whether closing goes on.
TEST(ExitSequence, CloseQuestionOnlyWhileRecordingAndNeverAtSessionEnd) {
    const struct {
        bool recording;
        bool waiting; // a stopped recording not saved
        bool sessionEnding;
        bool answer;
        const char* question; // nullptr: none asked
        bool goesOn;
    } cases[] = {
        {false, false, false, false, nullptr, true},
        {true, false, false, false, "正在录音，您确定要关闭吗？", false},
        {true, false, false, true, "正在录音，您确定要关闭吗？", true},
        {true, false, true, false, nullptr, true},
        {false, true, false, false, "你刚才的录音还没有保存，关闭将导致数据丢失！确定要关闭吗？",
         false},
        {false, true, false, true, "你刚才的录音还没有保存，关闭将导致数据丢失！确定要关闭吗？",
         true},
        {false, true, true, false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "recording " << c.recording << ", waiting " << c.waiting
                     << ", session ending " << c.sessionEnding << ", answer " << c.answer);
        // Fresh fakes per case keep each case's box count and scripted answers separate.
        fakes::FakePlatform fake;
        fake.session->ending = c.sessionEnding;
        fake.dialogs->questionAnswers = {c.answer};
        EXPECT_EQ(closeMayGoOn(c.recording, c.waiting, *fake.session, *fake.dialogs), c.goesOn);
        // Every question box has an empty title and the question icon.
        ASSERT_EQ(fake.dialogs->shown.size(), c.question ? 1 : 0);
        if (c.question) {
            const auto& box = fake.dialogs->shown.front();
            EXPECT_EQ(box.text, QString::fromUtf8(c.question));
            EXPECT_EQ(box.title, QString());
            EXPECT_EQ(box.icon, BoxIcon::Question);
        }
    }
}

// Nested and repeated calls to run must do nothing. In order, the steps close the other windows,
// close the capture, store the Rate setting and end the process once.
TEST(ExitSequence, RunsItsStepsOnceInOrderAndEndsTheProcessOnce) {
    fakes::FakePlatform fake;
    RecordingSettings settings;
    settings.sampleRate = 8000;
    CaptureControl captureControl(*fake.mci, settings);
    ExitSequence exit(settings, captureControl, *fake.settings, *fake.process);
    QStringList order;
    const auto closeOthers = [&] {
        order << QStringLiteral("others closed");
        exit.run(); // a window closed on the way does not start the exit again
        EXPECT_TRUE(fake.mci->commands.isEmpty());
    };

    // The second call comes after the whole exit has run and must not repeat any step.
    exit.run(closeOthers);
    exit.run(closeOthers);

    EXPECT_EQ(order, QStringList{"others closed"});
    EXPECT_EQ(fake.mci->commands, QStringList{"close capture"});
    // The sample rate of 8000 is stored as text under Rate.
    EXPECT_EQ(fake.settings->values["Rate"], "8000");
    EXPECT_EQ(fake.process->ends, 1);
}

// A failing exit step is told, and the program ends once the user has seen every box; nothing
// waits for an answer on the way, and at the session's end nothing is shown at all.
TEST(ExitSequence, FailingStepsAreToldBeforeTheProgramEndsAndTheExitGoesOn) {
    // The store may refuse writes and the device may fail to close; the expected messages list the
    // device first, then the settings.
    const struct {
        const char* what;
        bool writable;
        bool closes;
        bool sessionEnding;
        QStringList told;
    } cases[] = {
        {"every step succeeds", true, true, false, {}},
        {"unwritable store", false, true, false, {QStringLiteral("设置无法保存！")}},
        {"device that does not close", true, false, false, {"Closing MCI failed!"}},
        {"both", false, false, false, {"Closing MCI failed!", QStringLiteral("设置无法保存！")}},
        {"both at the session's end", false, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakePlatform fake;
        fake.settings->writable = c.writable;
        // Closing the capture returns kInvalidDevice, which must show the close failure.
        if (!c.closes)
            fake.mci->results["close capture"] = mci::kInvalidDevice;
        RecordingSettings settings;
        CaptureControl captureControl(*fake.mci, settings);
        DeferredAsker asker(*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle);
        captureControl.reportThrough(&asker);
        // At the session's end reports go only to the log, so nothing is shown and the process
        // ends inside run.
        if (c.sessionEnding)
            captureControl.reportToLogOnly();
        ExitSequence exit(settings, captureControl, *fake.settings, *fake.process);
        QList<int> endsWhileOpen;
        // Each open message box records how many times the process had ended at that moment.
        fake.dialogs->whileMessageOpen = [&](const QString&) {
            endsWhileOpen << fake.process->ends;
        };

        exit.run();

        EXPECT_TRUE(fake.dialogs->shown.isEmpty()) << "no box opens inside the exit's steps";
        // With something to tell, the process does not end inside run; it ends only after the
        // boxes have opened from the event loop.
        EXPECT_EQ(fake.process->ends, c.told.isEmpty() ? 1 : 0);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.told);
        // One 0 for each message shows that no box was open after the process ended.
        EXPECT_EQ(endsWhileOpen, QList<int>(c.told.size(), 0)) << "the program ended under a box";
        EXPECT_EQ(fake.process->ends, 1);
    }
}
