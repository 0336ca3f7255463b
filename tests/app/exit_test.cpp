/*
 * Checks how the program's windows exit: when a close asks first, what it stores and that the
 * process ends once. Each test starts the program with start(), acts on a window, then reads what
 * the fixture's fake objects recorded: boxes shown, process ends, settings values and device
 * commands. The main window asks before closing only while its second status panel holds the exact
 * recording text and the session is not ending. Closing the offline window alone also saves the
 * settings and ends the program. A refused close writes nothing.
 */
#include "program_fixture.h"
#include "schedule/schedule_window.h"
#include "station/offline_window.h"
#include "support/wait.h"

#include <QPointer>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

class Exit : public test::ProgramFixture {
protected:
    // Compared whole against kFiveKeys, so the order keys() returns matters as well as the set.
    QStringList storedKeys() const { return fake.settings->values.keys(); }
};

// The settings an accepted exit writes; a missing or extra key fails the comparison.
const QStringList kFiveKeys = {"Channels", "Rate", "Resolution", "WaveAutomaticSave",
                               "WaveFileName"};

} // namespace

TEST_F(Exit, CloseQuestionOnlyWhileRecordingAndNeverAtSessionEnd) {
    // One row per case: the second panel's text, whether the session is ending, the answer queued
    // for the question, whether the question should appear, and whether the close should succeed.
    // For example, recording text with answer No expects one question, no close and no process
    // end.
    const struct {
        const char* panel2;
        bool sessionEnding;
        bool answer;
        bool asked;
        bool closed;
    } cases[] = {
        {"停止", false, true, false, true},       {"正在录音", false, false, true, false},
        {"正在录音", false, true, true, true},    {"正在录音", true, false, false, true},
        {"正在录音 ", false, false, false, true}, // only the exact word counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.panel2) + (c.sessionEnding ? " at session end" : ""));
        // A fresh set of windows for each case, so a window closed by an earlier case is not
        // reused.
        forms = std::make_unique<Forms>(*context);
        // The fakes live across cases, so their records are cleared before each one.
        fake.dialogs->shown.clear();
        fake.process->ends = 0;
        fake.session->ending = c.sessionEnding;
        fake.dialogs->questionAnswers = {c.answer};
        AudioRecorder& main = start(true);
        // The panel text is set directly; nothing is recorded, so the close decides on this text
        // alone.
        main.panels[1]->setText(QString::fromUtf8(c.panel2));

        EXPECT_EQ(main.close(), c.closed);

        ASSERT_EQ(fake.dialogs->shown.size(), c.asked ? 1 : 0);
        if (c.asked) {
            const auto& box = fake.dialogs->shown.front();
            EXPECT_EQ(box.text, QStringLiteral("正在录音，您确定要关闭吗？"));
            EXPECT_EQ(box.title, QString());
            EXPECT_EQ(box.icon, BoxIcon::Question);
        }
        // The process ends exactly when the close went through, never on a refused close.
        EXPECT_EQ(fake.process->ends, c.closed ? 1 : 0);
    }
}

TEST_F(Exit, MainWindowExitSavesTheSettingsClosesTheOtherWindowsAndEndsOnce) {
    AudioRecorder& main = start(false);
    QPointer<FrmnoConnection> offline = &forms->offlineWindow();
    QPointer<frmDingshishouting> schedule = &forms->scheduleWindow();
    // Changed before the close so the stored values prove the exit writes current settings: 8000
    // is stored as "8000" and false as "False".
    context->recording.SampleRate = 8000;
    context->recording.AutomaticSave = false;

    EXPECT_TRUE(main.close());
    // The other windows go away after the close returns; waitUntil's result is not asserted
    // because the next checks say which window stayed.
    waitUntil([&] { return offline.isNull() && schedule.isNull(); }, 2000);

    EXPECT_TRUE(offline.isNull());
    EXPECT_TRUE(schedule.isNull());
    EXPECT_EQ(storedKeys(), kFiveKeys);
    EXPECT_EQ(fake.settings->values["Rate"], "8000");
    EXPECT_EQ(fake.settings->values["WaveAutomaticSave"], "False");
    EXPECT_FALSE(forms->skin().isSkinned(&main));
    EXPECT_EQ(fake.process->ends, 1);
    // The capture device is closed once, by whichever window's exit comes first.
    EXPECT_EQ(fake.mci->commands.count("close capture"), 1);
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
}

TEST_F(Exit, ClosingTheOfflineWindowAloneEndsTheProgramWithTheSettingsSaved) {
    start(false);
    FrmnoConnection& offline = forms->offlineWindow();
    EXPECT_TRUE(offline.close());
    EXPECT_EQ(storedKeys(), kFiveKeys);
    EXPECT_EQ(fake.process->ends, 1);
}

TEST_F(Exit, OfflineWindowAsksTheSameQuestionWhileRecording) {
    start(false);
    FrmnoConnection& offline = forms->offlineWindow();
    offline.panels[1]->setText(QStringLiteral("正在录音"));
    fake.dialogs->questionAnswers = {false};
    EXPECT_FALSE(offline.close());
    EXPECT_TRUE(offline.isVisible());
    EXPECT_EQ(fake.process->ends, 0);
    // A refused close stores no settings at all.
    EXPECT_TRUE(fake.settings->values.isEmpty());
}
