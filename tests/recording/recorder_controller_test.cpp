/*
 * These tests drive the recorder controller through a fixture of fakes, for both the main and the
 * offline window kind. They check which buttons are enabled, the text commands sent to the capture
 * engine, the dialogs shown and the settings fields after each click or tick of Timer2. Answers,
 * engine replies and device modes are put into the fakes before the calls that consume them.
 * Programmed recordings are armed, then the fake clock is moved past the start or stop time and
 * Timer2 is ticked, so each change of state happens on a tick.
 */
#include "recorder_fixture.h"

#include <functional>

using namespace quillora;

namespace {

// MainRecorder uses the fixture's default window kind; OfflineRecorder passes
// RecorderWindowKind::Offline.
class MainRecorder : public test::RecorderFixture {};
class OfflineRecorder : public test::RecorderFixture {
protected:
    OfflineRecorder() : RecorderFixture(RecorderWindowKind::Offline) {}
};

// A step pairs an action with the enabled states expected after it, one character per button in
// the order listed, where "1" means enabled; event names the step in failure messages.
struct Step {
    const char* event;
    std::function<void(test::RecorderFixture&)> run;
    const char* states; // Record, Stop, third, Save
};

// The states are checked after every step, so a failure names the first event whose result
// differs.
void runSteps(test::RecorderFixture& f, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        step.run(f);
        EXPECT_EQ(f.enabledStates(), QString::fromLatin1(step.states)) << step.event;
    }
}

const auto recordClick = [](test::RecorderFixture& f) { f.controller().cmdRecord_Click(); };
const auto stopClick = [](test::RecorderFixture& f) { f.controller().cmdStop_Click(); };
const auto playClick = [](test::RecorderFixture& f) { f.controller().cmdPlay_Click(); };
const auto resetClick = [](test::RecorderFixture& f) { f.controller().cmdReset_Click(); };
const auto settingsClick = [](test::RecorderFixture& f) { f.controller().cmdSettings_Click(); };
// The device mode is set before the tick because the tick reads the capture status from the
// engine.
const auto tickRecording = [](test::RecorderFixture& f) {
    f.deviceMode("recording");
    f.controller().Timer2_Timer();
};
const auto tickStopped = [](test::RecorderFixture& f) {
    f.deviceMode("stopped");
    f.controller().Timer2_Timer();
};

} // namespace

// In the main window a stop enables Record and the third button but never Save. After reset, a
// stopped tick enables the third button again, and settings turns it off once more.
TEST_F(MainRecorder, EnabledStatesFollowTheEvents) {
    EXPECT_EQ(enabledStates(), "1000"); // at load
    runSteps(*this, {{"record", recordClick, "0100"},
                     {"tick while recording", tickRecording, "0100"},
                     {"stop", stopClick, "1010"},
                     {"tick while stopped", tickStopped, "1010"},
                     {"reset", resetClick, "1000"},
                     {"tick while stopped", tickStopped, "1010"},
                     {"settings", settingsClick, "1000"}});
}

// In the offline window a stop also enables Save (1011). Play enables Stop in place of the third
// button (1101), and the end of playback, seen on a stopped tick, brings back 1011.
TEST_F(OfflineRecorder, EnabledStatesFollowTheEvents) {
    runSteps(*this, {{"record", recordClick, "0100"},
                     {"stop", stopClick, "1011"},
                     {"play", playClick, "1101"},
                     {"tick while playing",
                      [](test::RecorderFixture& f) {
                          f.deviceMode("playing");
                          f.controller().Timer2_Timer();
                      },
                      "1101"},
                     {"playback ends", tickStopped, "1011"},
                     {"reset", resetClick, "1000"},
                     {"record", recordClick, "0100"},
                     {"stop", stopClick, "1011"},
                     {"settings", settingsClick, "1000"}});
    EXPECT_TRUE(fake.dialogs->shown.size() >= 2); // unsaved-recording questions were asked
}

// With 16 bits and 2 channels, alignment is 16 / 8 × 2 = 4 and bytes per second are 44100 × 4 =
// 176400. After the stop, the time format is set to ms before each of the two position queries.
TEST_F(MainRecorder, RecordAndStopDriveTheEngineAndOfferTheSaveDialog) {
    fake.mci->answers["status capture position"] = "4200";
    fake.dialogs->fileAnswers = {QStringLiteral("/music/a.wav")};
    controller().cmdRecord_Click();
    // The start time is taken from the clock at the moment Record is clicked.
    EXPECT_EQ(settings.StartTime, fake.clock->now());
    fake.clock->advanceSeconds(900);
    controller().cmdStop_Click();

    EXPECT_EQ(
        fake.mci->commands,
        (QStringList{"close all", "open new type waveaudio alias capture", "seek capture to start",
                     "set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 "
                     "bytespersec 176400",
                     "record capture", "stop capture", "set capture time format ms",
                     "status capture position", "set capture time format ms",
                     "status capture position", "save capture /music/a.wav"}));
    // The slider range is the position the engine reported, 4200 ms.
    EXPECT_EQ(widgets.Slider1->maximum(), 4200);
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    const auto& dialog = fake.dialogs->shown.front().file;
    EXPECT_EQ(dialog.title, QStringLiteral("保存录音文件"));
    EXPECT_EQ(dialog.folder, QStringLiteral("/program/录音文件"));
    // The suggestion uses dashed times from 14:05:00 to 14:20:00, because the clock moved 900 s
    // between record and stop.
    EXPECT_EQ(dialog.fileName, QStringLiteral("录音_从2009-3-15_14-05-00到2009-3-15_14-20-00.wav"));
    // This dialog offers only the WAV pair, not every format of saveDialogFilter.
    EXPECT_EQ(dialog.filter, QStringLiteral("WAV file (*.wav*)|*.wav"));
    EXPECT_TRUE(dialog.confirmOverwrite);
}

// No file answer is queued, so the save dialog is cancelled.
TEST_F(MainRecorder, CancelInTheSaveDialogSavesNothingAndSaysNothing) {
    controller().cmdRecord_Click();
    controller().cmdStop_Click();
    EXPECT_FALSE(fake.mci->commands.join('|').contains("save capture"));
    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList());
    EXPECT_FALSE(buttons().cmdStop->isEnabled());
}

// The controller is rebuilt with a slash date form and "/r" as the folder, so the names it makes
// must turn the slashes into dashes.
TEST_F(MainRecorder, NamesFromDatesWithSlashesUseDashes) {
    form = DateTimeText{QStringLiteral("yyyy/M/d")};
    controller_ = std::make_unique<RecorderController>(
        RecorderServices{engine, settings, *fake.settings, *fake.clock, *fake.dialogs, form, "/r",
                         settingsWindow, monitorBusy},
        widgets, nullptr);
    settings.StartTime = QDateTime(QDate(2013, 5, 20), QTime(14, 5, 0));
    settings.StopTime = QDateTime(QDate(2013, 5, 20), QTime(14, 20, 0));
    fake.clock->set(QDateTime(QDate(2013, 5, 20), QTime(14, 0, 0)));
    // The programmed recording is armed at 14:00, before its 14:05 start.
    arm();
    fake.clock->set(QDateTime(QDate(2013, 5, 20), QTime(14, 25, 0)));

    controller().Timer2_Timer(); // both times have passed: start and stop in one tick

    // The automatic name puts dashes in the dates and dots in the times.
    EXPECT_EQ(settings.WaveFileName,
              QStringLiteral("录音_从2013-5-20_14.05.00到2013-5-20_14.20.00.wav"));
    EXPECT_TRUE(fake.mci->commands.contains("save capture " + settings.WaveFileName));
    // A manual stop afterwards suggests the scheduled start but the current clock as the stop,
    // 14:25:00, not the scheduled 14:20:00.
    controller().cmdStop_Click();
    EXPECT_TRUE(fake.dialogs->shown.back().file.fileName.startsWith(
        QStringLiteral("录音_从2013-5-20_14-05-00到2013-5-20_14-25-00")));
}

// Arming clears RecordImmediate and disables the main window's record button.
TEST_F(MainRecorder, ProgrammedRecordingStartsAndStopsStrictlyAfterItsTimes) {
    arm();
    EXPECT_FALSE(settings.RecordImmediate);
    EXPECT_FALSE(mainRecordEnabled);
    const QDateTime start = settings.StartTime;

    fake.clock->set(start.addMSecs(999)); // 14:20:00.999 is not yet later in whole seconds
    controller().Timer2_Timer();
    EXPECT_FALSE(settings.ProgrammedActive);
    // Whole seconds are compared, so the recording starts only once the clock is at least one full
    // second past the start.
    fake.clock->set(start.addSecs(1));
    controller().Timer2_Timer();
    EXPECT_TRUE(settings.ProgrammedActive);
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    EXPECT_EQ(enabledStates(), "0100");
    EXPECT_TRUE(settingsWindow.timesLabel().startsWith("Start time:  2009-3-15 14:20:00\r\n"));
    EXPECT_TRUE(settings.StatisticsText.contains("Programmed recording (automatic save)\r\n\r\n"));

    // The stop works like the start: at one second past the stop time the recording is ended and
    // saved automatically.
    fake.clock->set(settings.StopTime.addSecs(1));
    fake.mci->answers["status capture position"] = "900000";
    controller().Timer2_Timer();
    EXPECT_TRUE(settings.ProgrammedDone);
    EXPECT_FALSE(settings.ProgrammedActive);
    // When the programmed recording is done, the settings return to immediate recording and the
    // main record button is enabled again.
    EXPECT_TRUE(settings.RecordImmediate);
    EXPECT_TRUE(mainRecordEnabled);
    EXPECT_EQ(widgets.Slider1->maximum(), 900000);
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{QStringLiteral("你的计划录音已完成，录音已被保存！\r\n文件名: ") +
                          QStringLiteral("录音_从2009-3-15_14.20.00到2009-3-15_14.35.00.wav")});

    // Because ProgrammedDone is set, a later tick with the clock still past both times does not
    // record again.
    controller().Timer2_Timer(); // done: nothing starts again
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
}

// Without automatic save the offline window asks the user to press Save and enables only that
// button for it.
TEST_F(OfflineRecorder, ProgrammedRecordingWithoutAutomaticSaveAsksForTheSaveButton) {
    settings.AutomaticSave = false;
    arm();
    fake.clock->set(settings.StopTime.addSecs(5));
    controller().Timer2_Timer();
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{QStringLiteral("录音完成！\r\n请点击“保存”按钮保存录音。")});
    EXPECT_TRUE(buttons().cmdSave->isEnabled());
    EXPECT_FALSE(buttons().cmdRecord->isEnabled()); // until Reset or Settings

    fake.dialogs->fileAnswers = {QStringLiteral("/music/broadcast.wav")};
    // The save goes to the chosen file and then disables Save again.
    controller().cmdSave_Click();
    EXPECT_EQ(fake.mci->commands.last(), "save capture /music/broadcast.wav");
    EXPECT_FALSE(buttons().cmdSave->isEnabled());
}

// Offline automatic names use the "广播录音" prefix where the main window uses "录音".
TEST_F(OfflineRecorder, AutomaticNamesTakeTheBroadcastPrefix) {
    arm();
    fake.clock->set(settings.StopTime.addSecs(5));
    controller().Timer2_Timer();
    EXPECT_TRUE(
        settings.WaveFileName.startsWith(QStringLiteral("广播录音_从2009-3-15_14.20.00到")));
}

// The clock stands at 14:21 when the recording starts and at 14:22 when Stop is clicked. The
// suggestion runs from the scheduled 14:20:00 start to the current 14:22:00.
TEST_F(MainRecorder, StopDuringAProgrammedRecordingEndsItAndSuggestsItsTimes) {
    arm();
    fake.clock->set(settings.StartTime.addSecs(60));
    controller().Timer2_Timer();
    ASSERT_TRUE(settings.ProgrammedActive);
    fake.mci->answers["status capture position"] = "59000";
    fake.clock->advanceSeconds(60);
    controller().cmdStop_Click();
    EXPECT_TRUE(settings.ProgrammedDone);
    EXPECT_TRUE(settings.RecordImmediate);
    EXPECT_EQ(widgets.Slider1->maximum(), 59000);
    EXPECT_EQ(fake.dialogs->shown.back().file.fileName,
              QStringLiteral("录音_从2009-3-15_14-20-00到2009-3-15_14-22-00.wav"));
}

// The store holds only Rate. The device is put in recording mode by a tick so that Reset asks
// first, and the queued answers are No, then Yes.
TEST_F(MainRecorder, ResetAsksWhileRecordingAndReloadsTheStore) {
    fake.settings->values = {{"Rate", "8000"}};
    settings.SampleRate = 22050;
    settings.MidiFileName = "x.mid";
    deviceMode("recording");
    controller().Timer2_Timer();
    fake.dialogs->questionAnswers = {false, true};

    controller().cmdReset_Click(); // No: nothing changes
    EXPECT_EQ(settings.SampleRate, 22050);
    controller().cmdReset_Click(); // Yes
    // After Yes the store is reloaded: Rate becomes 8000, the missing Channels gives 2, and the
    // MIDI name is cleared. The engine is set again with 8000 × 4 = 32000 bytes per second.
    EXPECT_EQ(settings.SampleRate, 8000);
    EXPECT_EQ(settings.ChannelCount, 2); // the default where the store has nothing
    EXPECT_TRUE(settings.MidiFileName.isEmpty());
    EXPECT_EQ(fake.dialogs->shown[0].text,
              QStringLiteral("你正在录音，继续将导致数据丢失！继续吗？"));
    EXPECT_EQ(fake.dialogs->shown[0].title, QStringLiteral("岚舟网络收音机"));
    EXPECT_TRUE(fake.mci->commands.endsWith("set capture alignment 4 bitspersample 16 "
                                            "samplespersec 8000 channels 2 bytespersec 32000"));
}

// Answering No to the unsaved-recording question keeps the settings window closed; the second
// click shows it modally once.
TEST_F(OfflineRecorder, SettingsAsksAboutTheUnsavedRecordingAndShowsTheWindowModally) {
    controller().cmdRecord_Click();
    controller().cmdStop_Click();
    fake.dialogs->questionAnswers = {false};
    controller().cmdSettings_Click();
    EXPECT_EQ(settingsWindow.modalShows, 0);
    EXPECT_EQ(
        fake.dialogs->shown.back().text,
        QStringLiteral("你刚才的录音还没有保存，继续将导致它不能再保存。\r你确定不再保存它吗？"));
    controller().cmdSettings_Click();
    EXPECT_EQ(settingsWindow.modalShows, 1);
}

// The fake returns 262 for "record capture", so starting opens a message box, and a tick is fired
// while the box is open. That nested tick returns without starting again, and the second outer
// tick finds the recording already active, so "record capture" is sent once.
TEST_F(MainRecorder, TicksInsideAnEngineMessageDoNotReenterAndTheDueStartRunsOnce) {
    arm();
    fake.clock->set(settings.StartTime.addSecs(2));
    fake.mci->results["record capture"] = 262; // the start shows a message box
    int nestedTicks = 0;
    fake.dialogs->whileMessageOpen = [&](const QString&) {
        ++nestedTicks;
        controller().Timer2_Timer(); // the timer fires inside the box
    };
    controller().Timer2_Timer();
    controller().Timer2_Timer();
    EXPECT_EQ(nestedTicks, 1);
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    EXPECT_TRUE(settings.ProgrammedActive);
}

// The status query fails on each of ten ticks, yet the failure message appears only once.
TEST_F(MainRecorder, RepeatedStatusFailureIsShownOnce) {
    fake.mci->results["status capture mode"] = 263;
    for (int tick = 0; tick < 10; ++tick)
        controller().Timer2_Timer();
    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList{"Failure getting wave status..."});
}
