// SPDX-License-Identifier: GPL-3.0-or-later
// However the program ends, a recording it did not save stays for the next start, on the real
// sound server and the real media control layer.
#include "platform/mci/left_captures.h"
#include "platform/mci/sound_server_mci.h"
#include "program_fixture.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QToolButton>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

class Ending : public test::ProgramFixture {
protected:
    Ending() { useRealSoundDevices(); }

    void recordForAWhile(MainWindow& main) {
        test::child<QToolButton>(&main, "cmdRecord")->click();
        ASSERT_TRUE(
            waitUntil([&] { return main.recorder().deviceMode() == DeviceMode::Recording; }));
        test::spin(1200);
    }
    // The process is gone: its windows, its context and its devices, as main() leaves them.
    void endProcess() {
        windows.reset();
        context.reset();
        fake.platform.mci.reset();
    }
    // The copy that goes on running, on devices of its own.
    void runTheOtherCopy() {
        fake.platform.mci = std::make_unique<SoundServerMci>(QStringLiteral("@DEFAULT_MONITOR@"),
                                                             fake.platform.spoolFolder);
        fake.instance->otherRunning = false;
        fake.dialogs->shown.clear();
        makeProgram();
        start(true);
    }
    QStringList offers() const {
        QStringList asked;
        for (const auto& box : fake.dialogs->shown)
            if (box.text.startsWith(QStringLiteral("发现上次未保存的录音")))
                asked << box.text;
        return asked;
    }
};

} // namespace

// A second copy that records and opens the shutdown timer is told that the program runs already
// and ends; a later start, handed over to the copy that goes on running, offers its recording.
TEST_F(Ending, ASecondCopyEndedByTheShutdownTimerLeavesItsRecordingForTheNextStart) {
    fake.instance->otherRunning = true;
    recordForAWhile(start(true));
    windows->showShutdownTimer();
    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList{QStringLiteral("程序已经启动")});
    EXPECT_EQ(fake.process->ends, 1);
    endProcess();

    runTheOtherCopy();
    ASSERT_EQ(collectLeftCaptures(fake.platform.spoolFolder).size(), 1);
    fake.dialogs->questionAnswers = {false};
    windows->laterStart();
    windows->laterStart(); // a second hand-over while the offer is open asks nothing again
    EXPECT_TRUE(test::waitUntil(
        [&] { return collectLeftCaptures(fake.platform.spoolFolder).isEmpty(); }, 5000))
        << "No deletes it";
    EXPECT_EQ(offers().size(), 1);
}

// The session's end, or a termination signal, while recording: the program ends without a box and
// the recording is there at the next start.
TEST_F(Ending, TheSessionsEndWhileRecordingKeepsTheRecordingWithoutABox) {
    recordForAWhile(start(true));
    fake.session->ending = true;
    windows->endForSession();
    EXPECT_TRUE(fake.dialogs->shown.isEmpty())
        << fake.dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(fake.process->ends, 1);
    endProcess();

    const QList<LeftCapture> left = collectLeftCaptures(fake.platform.spoolFolder);
    ASSERT_EQ(left.size(), 1);
    EXPECT_GT(left.front().milliseconds(), 1000);
}
