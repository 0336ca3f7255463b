// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/mci.h"
#include "recorder_fixture.h"

#include <functional>

using namespace quillora;

namespace {

// This fixture builds the model for the main window, the default kind.
class MainRecorder : public test::RecorderFixture {};
class OfflineRecorder : public test::RecorderFixture {
protected:
    // This fixture builds the model for the offline window, which keeps a recording waiting to be
    // played and saved.
    OfflineRecorder() : RecorderFixture(RecorderWindowKind::Offline) {}
};

// event names the step in a failure message. states is the expected result of enabledStates()
// after run.
struct Step {
    const char* event;
    std::function<void(test::RecorderFixture&)> run;
    const char* states; // Record, Stop, Play, Save
};

// Each step's states are checked with EXPECT, so one mismatch still lets the later steps run and
// report.
void runSteps(test::RecorderFixture& f, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        step.run(f);
        EXPECT_EQ(f.enabledStates(), QString::fromLatin1(step.states)) << step.event;
    }
}

// Each click helper settles after acting, so any box the model asked for is answered before the
// states are read.
const auto recordClick = [](test::RecorderFixture& f) {
    f.model().record();
    f.settle();
};
const auto stopClick = [](test::RecorderFixture& f) {
    f.model().stop();
    f.settle();
};
const auto playClick = [](test::RecorderFixture& f) {
    f.model().play();
    f.settle();
};
const auto resetClick = [](test::RecorderFixture& f) {
    f.model().reset();
    f.settle();
};
const auto settingsClick = [](test::RecorderFixture& f) {
    f.model().openSettings();
    f.settle();
};
// The device is set to answer "recording" before the tick, so the tick polls a running capture.
const auto tickRecording = [](test::RecorderFixture& f) {
    f.deviceMode("recording");
    f.model().tick();
    f.settle();
};
const auto tickStopped = [](test::RecorderFixture& f) {
    f.deviceMode("stopped");
    f.model().tick();
    f.settle();
};

} // namespace

// On the main window a stopped recording turns on Play but not Save, because the save dialog is
// offered straight after Stop. Reset and Settings return to Record only, and a stopped tick after
// Reset turns Play on again.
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

// The offline window keeps Save enabled after Stop ("1011"). Play turns Stop on until a stopped
// tick ends playback. Reset and Settings each show one box, which is checked below.
TEST_F(OfflineRecorder, EnabledStatesFollowTheEvents) {
    runSteps(*this, {{"record", recordClick, "0100"},
                     {"stop", stopClick, "1011"},
                     {"play", playClick, "1101"},
                     {"tick while playing",
                      [](test::RecorderFixture& f) {
                          f.deviceMode("playing");
                          f.model().tick();
                          f.settle();
                      },
                      "1101"},
                     {"playback ends", tickStopped, "1011"},
                     {"reset", resetClick, "1000"},
                     {"record", recordClick, "0100"},
                     {"stop", stopClick, "1011"},
                     {"settings", settingsClick, "1000"}});
    // Box texts are collected in the order shown: Reset's question first, then the one from
    // Settings.
    QStringList asked;
    for (const auto& box : fake.dialogs->shown)
        asked << box.text;
    EXPECT_EQ(asked,
              (QStringList{
                  QStringLiteral("你刚才的录音还没有保存，继续将导致数据丢失！继续吗？"),
                  QStringLiteral(
                      "你刚才的录音还没有保存，继续将导致它不能再保存。\r你确定不再保存它吗？")}));
}

// Whether the monitor ticks after each step: only while something can change on its own.
struct MonitorStep {
    const char* event;
    std::function<void(test::RecorderFixture&)> run;
    // This is whether monitorRunning() must be true after the step has run.
    bool ticking;
};

// The monitor is started once before the first step, so the first check shows whether a tick at
// rest stops it.
void runMonitorSteps(test::RecorderFixture& f, const std::vector<MonitorStep>& steps) {
    f.model().startMonitor();
    for (const MonitorStep& step : steps) {
        step.run(f);
        EXPECT_EQ(f.model().monitorRunning(), step.ticking) << step.event;
    }
}

// Each user action restarts the monitor. A stopped tick stops it, except while a programmed
// recording is armed, because its start time can still arrive.
TEST_F(MainRecorder, TheMonitorRestsWhileNothingCanChangeOnItsOwn) {
    runMonitorSteps(
        *this, {{"tick at rest", tickStopped, false},
                {"record", recordClick, true},
                {"tick while recording", tickRecording, true},
                {"stop", stopClick, true},
                {"tick once stopped", tickStopped, false},
                {"programmed recording armed", [](test::RecorderFixture& f) { f.arm(); }, true},
                {"tick while armed", tickStopped, true},
                {"back to manual recording", [](test::RecorderFixture& f) { f.disarm(); }, true},
                {"tick once disarmed", tickStopped, false},
                {"reset", resetClick, true},
                {"tick after the reset", tickStopped, false},
                {"settings", settingsClick, true},
                {"tick after the settings", tickStopped, false}});
}

// Playback can end on its own, so the monitor keeps ticking while the device is playing and rests
// once it reports stopped.
TEST_F(OfflineRecorder, TheMonitorTicksWhileTheRecordingPlaysBack) {
    runMonitorSteps(*this, {{"record", recordClick, true},
                            {"stop", stopClick, true},
                            {"tick once stopped", tickStopped, false},
                            {"play", playClick, true},
                            {"tick while playing",
                             [](test::RecorderFixture& f) {
                                 f.deviceMode("playing");
                                 f.model().tick();
                                 f.settle();
                             },
                             true},
                            {"playback ends", tickStopped, false}});
}

// Record closes every device and opens a fresh capture. Its format works out as 2 channels × 16
// bits = 4 bytes per frame, and 44100 × 4 = 176400 bytes per second. Stop asks the position twice,
// each time after setting milliseconds, and saves to the path chosen in the dialog.
TEST_F(MainRecorder, RecordAndStopDriveTheCaptureControlAndOfferTheSaveDialog) {
    fake.mci->answers["status capture position"] = "4200";
    fake.dialogs->fileAnswers = {QStringLiteral("/music/a.wav")};
    model().record();
    settle();
    // Record sets startTime to the current time. With the stop 900 seconds later, the suggested
    // name runs from 14:05:00 to 14:20:00.
    EXPECT_EQ(settings.startTime, fake.clock->now());
    fake.clock->advanceSeconds(900);
    model().stop();
    settle();

    EXPECT_EQ(
        fake.mci->commands,
        (QStringList{"close all", "open new type waveaudio alias capture", "seek capture to start",
                     "set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 "
                     "bytespersec 176400",
                     "record capture", "stop capture", "set capture time format ms",
                     "status capture position", "set capture time format ms",
                     "status capture position", "save capture /music/a.wav"}));
    // The slider maximum is the position the device reported, in milliseconds.
    EXPECT_EQ(model().sliderMaximum(), 4200);
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    const auto& dialog = fake.dialogs->shown.front().file;
    EXPECT_EQ(dialog.title, QStringLiteral("保存录音文件"));
    EXPECT_EQ(dialog.folder, QStringLiteral("/program/录音文件"));
    EXPECT_EQ(dialog.fileName, QStringLiteral("录音_从2009-3-15_14-05-00到2009-3-15_14-20-00.wav"));
    EXPECT_EQ(dialog.filter, QStringLiteral("WAV file (*.wav*)|*.wav|FLAC file (*.flac)|*.flac|"
                                            "Ogg Vorbis file (*.ogg)|*.ogg|Opus file (*.opus)|"
                                            "*.opus|MP3 file (*.mp3)|*.mp3"));
    EXPECT_TRUE(dialog.confirmOverwrite);
}

// No file answer is scripted here. The model must then send no save command, show no message and
// leave Stop disabled.
TEST_F(MainRecorder, CancelInTheSaveDialogSavesNothingAndSaysNothing) {
    model().record();
    settle();
    model().stop();
    settle();
    EXPECT_FALSE(fake.mci->commands.join('|').contains("save capture"));
    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList());
    EXPECT_FALSE(model().stopEnabled());
}

// With a date form using slashes, the slashes turn into dashes in the suggested file name.
TEST_F(MainRecorder, NamesFromDatesWithSlashesUseDashes) {
    remake(DateTimeText{QStringLiteral("yyyy/M/d")});
    settings.startTime = QDateTime(QDate(2013, 5, 20), QTime(14, 5, 0));
    settings.stopTime = QDateTime(QDate(2013, 5, 20), QTime(14, 20, 0));
    // Arming happens at 14:00. The clock then jumps to 14:25, past both the 14:05 start and the
    // 14:20 stop.
    fake.clock->set(QDateTime(QDate(2013, 5, 20), QTime(14, 0, 0)));
    arm();
    fake.clock->set(QDateTime(QDate(2013, 5, 20), QTime(14, 25, 0)));

    model().tick(); // both times have passed: start and stop in one tick, nothing recorded

    settle();

    EXPECT_FALSE(fake.mci->commands.join('\n').contains("save capture"));
    // The one message shown must not be the notice that a recording was saved.
    ASSERT_EQ(fake.dialogs->messageTexts().size(), 1);
    EXPECT_FALSE(fake.dialogs->messageTexts().front().contains(QStringLiteral("录音已被保存")));
    // The name uses 14:25:00 for both ends, because the recording began and ended in the same
    // tick.
    model().stop();
    settle();
    // Named by when it really started: the programmed start had long passed.
    EXPECT_TRUE(fake.dialogs->shown.back().file.fileName.startsWith(
        QStringLiteral("录音_从2013-5-20_14-25-00到2013-5-20_14-25-00")));
}

TEST_F(MainRecorder, ProgrammedRecordingStartsAndStopsStrictlyAfterItsTimes) {
    arm();
    // Arming clears recordImmediate and, through the settings model's signal, asks the main window
    // to disable its Record button.
    EXPECT_FALSE(settings.recordImmediate);
    EXPECT_FALSE(mainRecordEnabled);
    const QDateTime start = settings.startTime;

    // Because 999 ms past the start is still the same whole second, nothing may start yet.
    fake.clock->set(start.addMSecs(999)); // 14:20:00.999 is not yet later in whole seconds
    model().tick();
    settle();
    EXPECT_FALSE(settings.programmedActive);
    fake.clock->set(start.addSecs(1));
    model().tick();
    settle();
    EXPECT_TRUE(settings.programmedActive);
    // Only one record command may be sent, however many ticks follow.
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    EXPECT_EQ(enabledStates(), "0100");
    EXPECT_TRUE(settingsModel.timesText().startsWith("Start time:  2009-3-15 14:20:00\r\n"));
    EXPECT_TRUE(settings.statisticsText.contains("Programmed recording (automatic save)\r\n\r\n"));
    deviceMode(QStringLiteral("recording"));

    fake.clock->set(settings.stopTime.addSecs(1));
    // 900000 ms is the full 15 minutes from 14:20 to 14:35, and it becomes the slider maximum.
    fake.mci->answers["status capture position"] = "900000";
    model().tick();
    settle();
    EXPECT_TRUE(settings.programmedDone);
    EXPECT_FALSE(settings.programmedActive);
    EXPECT_TRUE(settings.recordImmediate);
    // Finishing the plan gives recording by hand back: recordImmediate and the Record button
    // return.
    EXPECT_TRUE(mainRecordEnabled);
    EXPECT_EQ(model().sliderMaximum(), 900000);
    // Automatic names separate the time with dots, unlike the dashes the save dialog suggests.
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{QStringLiteral("你的计划录音已完成，录音已被保存！\r\n文件名: ") +
                          QStringLiteral("/program/录音文件/"
                                         "录音_从2009-3-15_14.20.00到2009-3-15_14.35.00.wav")});
    EXPECT_TRUE(
        fake.mci->commands.contains("save capture /program/录音文件/" + settings.waveFileName));

    // programmedDone holds the model back, so a later tick cannot start a second recording.
    model().tick(); // done: nothing starts again

    settle();
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
}

// When automatic save is off, the offline window only says the recording is done. It enables Save,
// and saveRecording then takes the path from the dialog.
TEST_F(OfflineRecorder, ProgrammedRecordingWithoutAutomaticSaveAsksForTheSaveButton) {
    settings.automaticSave = false;
    arm();
    fake.mci->answers["status capture position"] = "900000"; // the capture holds sound
    fake.clock->set(settings.startTime.addSecs(1));
    model().tick();
    settle();
    deviceMode(QStringLiteral("recording"));
    fake.clock->set(settings.stopTime.addSecs(1));
    model().tick();
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{QStringLiteral("录音完成！\r\n请点击“保存”按钮保存录音。")});
    EXPECT_TRUE(model().saveEnabled());
    EXPECT_FALSE(model().recordEnabled()); // until Reset or Settings

    fake.dialogs->fileAnswers = {QStringLiteral("/music/broadcast.wav")};
    model().saveRecording();
    settle();
    EXPECT_EQ(fake.mci->commands.last(), "save capture /music/broadcast.wav");
    EXPECT_FALSE(model().saveEnabled());
}

// After a programmed recording on the offline window, the automatic name takes the prefix checked
// below, not the "录音_" used on the main window.
TEST_F(OfflineRecorder, AutomaticNamesTakeTheBroadcastPrefix) {
    arm();
    fake.mci->answers["status capture position"] = "900000";
    fake.clock->set(settings.startTime.addSecs(1));
    model().tick();
    settle();
    deviceMode(QStringLiteral("recording"));
    fake.clock->set(settings.stopTime.addSecs(1));
    model().tick();
    settle();
    EXPECT_TRUE(
        settings.waveFileName.startsWith(QStringLiteral("广播录音_从2009-3-15_14.20.00到")));
}

TEST_F(MainRecorder, StopDuringAProgrammedRecordingEndsItAndSuggestsItsTimes) {
    arm();
    // The start tick comes 60 seconds late, at 14:21. The stop comes 60 seconds after that, at
    // 14:22.
    fake.clock->set(settings.startTime.addSecs(60));
    model().tick();
    settle();
    ASSERT_TRUE(settings.programmedActive);
    // The slider maximum comes from the device's 59000 ms, not from the clock's 60 seconds.
    fake.mci->answers["status capture position"] = "59000";
    fake.clock->advanceSeconds(60);
    model().stop();
    settle();
    EXPECT_TRUE(settings.programmedDone);
    EXPECT_TRUE(settings.recordImmediate);
    EXPECT_EQ(model().sliderMaximum(), 59000);
    // The start ran a minute late: the name says when the recording really began.
    EXPECT_EQ(fake.dialogs->shown.back().file.fileName,
              QStringLiteral("录音_从2009-3-15_14-21-00到2009-3-15_14-22-00.wav"));
}

// The first Reset is answered No, and nothing changes. The second is answered Yes and reloads
// everything from the store: Rate becomes 8000, channels fall back to 2, and the MIDI file name is
// cleared.
TEST_F(MainRecorder, ResetAsksWhileRecordingAndReloadsTheStore) {
    fake.settings->values = {{"Rate", "8000"}};
    settings.sampleRate = 22050;
    settings.midiFileName = "x.mid";
    // A tick while the device says "recording" puts the model in the recording state that makes
    // Reset ask.
    deviceMode("recording");
    model().tick();
    settle();
    fake.dialogs->questionAnswers = {false, true};

    model().reset(); // No: nothing changes

    settle();
    EXPECT_EQ(settings.sampleRate, 22050);
    model().reset(); // Yes
    settle();
    EXPECT_EQ(settings.sampleRate, 8000);
    EXPECT_EQ(settings.channelCount, 2); // the default where the store has nothing
    EXPECT_TRUE(settings.midiFileName.isEmpty());
    EXPECT_EQ(fake.dialogs->shown[0].text,
              QStringLiteral("你正在录音，继续将导致数据丢失！继续吗？"));
    EXPECT_EQ(fake.dialogs->shown[0].title, QStringLiteral("岚舟网络收音机"));
    // The device is set up again with the new rate: 8000 × 2 channels × 2 bytes = 32000 bytes per
    // second.
    EXPECT_TRUE(fake.mci->commands.endsWith("set capture alignment 4 bitspersample 16 "
                                            "samplespersec 8000 channels 2 bytespersec 32000"));
}

// The first request is answered No and the settings window stays closed. The second request
// reaches the window once.
TEST_F(OfflineRecorder, SettingsAsksAboutTheUnsavedRecordingAndShowsTheWindowModally) {
    model().record();
    settle();
    model().stop();
    settle();
    fake.dialogs->questionAnswers = {false};
    model().openSettings();
    settle();
    EXPECT_EQ(settingsWindowRequests, 0);
    EXPECT_EQ(
        fake.dialogs->shown.back().text,
        QStringLiteral("你刚才的录音还没有保存，继续将导致它不能再保存。\r你确定不再保存它吗？"));
    model().openSettings();
    settle();
    EXPECT_EQ(settingsWindowRequests, 1);
}

// A command that fails in the middle of a tick is told after the tick, through the asker, once;
// the monitor goes on ticking while the box is open and starts nothing a second time.
TEST_F(MainRecorder, AFailureInATickIsToldOnceAfterItAndTheDueStartRunsOnce) {
    arm();
    fake.clock->set(settings.startTime.addSecs(2));
    // The record command fails, which makes the programmed start fail on its first tick.
    fake.mci->results["record capture"] = mci::kCannotLoadDriver;
    int ticksWhileOpen = 0;
    // The nested tick stands in for the monitor timer firing while the failure box is open.
    fake.dialogs->whileMessageOpen = [&](const QString&) {
        ++ticksWhileOpen;
        model().tick(); // the timer fires while the box is open
    };

    // The failure box is queued rather than opened inside this tick. The assertion below proves
    // that.
    model().tick();

    EXPECT_TRUE(fake.dialogs->shown.isEmpty()) << "the tick waited for a box";
    settle();
    // ticksWhileOpen equal to 1 shows the box opened once. Only one record command shows that its
    // nested tick did not try the start again.
    model().tick();
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{"无法录音：连接不上声音服务器（PulseAudio），请确认声音服务正在运行"});
    EXPECT_EQ(ticksWhileOpen, 1);
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    // A start the device refused ends the plan: nothing would be recorded to save at its end.
    EXPECT_FALSE(settings.programmedActive);
    EXPECT_TRUE(settings.programmedDone);
    EXPECT_TRUE(mainRecordEnabled);
}

TEST_F(MainRecorder, RepeatedStatusFailureIsShownOnce) {
    // Every status query fails. Ten failing ticks must still produce a single message.
    fake.mci->results["status capture mode"] = 263;
    for (int tick = 0; tick < 10; ++tick)
        model().tick();
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList{"Failure getting wave status..."});
}

TEST_F(MainRecorder, TheDisplayFollowsTheDeviceWhileACompletionMessageWaitsForItsOk) {
    deviceMode("recording");
    arm();
    fake.clock->set(settings.startTime.addSecs(1));
    model().tick();
    settle();
    ASSERT_EQ(model().deviceMode(), DeviceMode::Recording);

    QList<DeviceMode> modesSeen;
    QStringList statesSeen;
    // While the completion box waits, the device stops and two ticks run inside it. The display
    // must follow the device even though the message is not yet acknowledged.
    fake.dialogs->whileMessageOpen = [&](const QString&) {
        deviceMode("stopped");
        for (int tick = 0; tick < 2; ++tick) {
            fake.clock->advanceSeconds(1);
            model().tick(); // the timer fires inside the box
            settle();
        }
        modesSeen << model().deviceMode();
        statesSeen << enabledStates();
    };
    fake.mci->answers["status capture position"] = "900000";
    fake.clock->set(settings.stopTime.addSecs(1));
    model().tick();
    settle();

    EXPECT_EQ(modesSeen, QList<DeviceMode>{DeviceMode::Stopped});
    EXPECT_EQ(statesSeen, QStringList{"0011"});
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    // The nested ticks must not record or save a second time, or show a second message.
    EXPECT_EQ(fake.mci->commands.filter("save capture").size(), 1);
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 1);
}

// Signals fire only on a real change. The second tick with the device still recording adds nothing
// to the list.
TEST_F(MainRecorder, ModelPropertiesAnnounceEveryChange) {
    QStringList changes;
    QObject::connect(&model(), &RecorderModel::recordEnabledChanged,
                     [&](bool on) { changes << QStringLiteral("record %1").arg(on); });
    QObject::connect(&model(), &RecorderModel::stopEnabledChanged,
                     [&](bool on) { changes << QStringLiteral("stop %1").arg(on); });
    QObject::connect(&model(), &RecorderModel::deviceModeChanged, [&](DeviceMode mode) {
        changes << (mode == DeviceMode::Recording ? "recording" : "other");
    });
    QObject::connect(&model(), &RecorderModel::sliderMaximumChanged,
                     [&](int maximum) { changes << QStringLiteral("max %1").arg(maximum); });
    fake.mci->answers["status capture position"] = "4200";

    model().record();

    settle();
    deviceMode("recording");
    model().tick();
    settle();
    model().tick(); // nothing changed: nothing announced
    settle();
    model().stop();
    settle();

    EXPECT_EQ(changes,
              (QStringList{"record 0", "stop 1", "recording", "record 1", "stop 0", "max 4200"}));
}

// The device ends a recording on its own: what it holds is kept, and the user is told why.
TEST_F(OfflineRecorder, ADiskThatFillsEndsTheRecordingSaysWhichFolderAndKeepsItSaveable) {
    model().record();
    settle();
    deviceMode(QStringLiteral("recording"));
    model().tick();
    settle();
    // This result applies only to the stop the model sends on this tick. The disk-full text and
    // the spool folder /cache/capture in the message come from it.
    fake.mci->onceResults["stop capture"] = mci::kFileWriteFailed;
    // 61000 ms is shown as 1 minute 1 second in the message.
    fake.mci->answers["status capture position"] = "61000";
    deviceMode(QStringLiteral("stopped"));
    model().tick();
    settle();
    // A second stopped tick must not repeat the message.
    model().tick(); // reported once
    settle();

    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{QStringLiteral("录音意外停止：磁盘已满，文件夹 /cache/capture "
                                         "无法再写入。\r\n已录下的 1分1秒 已保留，可以保存。")});
    EXPECT_EQ(enabledStates(), "1011"); // record again, play, and save
    EXPECT_TRUE(model().recordingWaiting());
}

// On the main window the hardware error is told first, and then the save dialog is offered. The
// 5000 ms already recorded is saved to the answered path.
TEST_F(MainRecorder, ASoundServerThatGoesAwayIsToldAndTheSaveDialogOffered) {
    fake.dialogs->fileAnswers = {QStringLiteral("/music/kept.wav")};
    model().record();
    settle();
    deviceMode(QStringLiteral("recording"));
    model().tick();
    settle();
    fake.mci->onceResults["stop capture"] = mci::kHardwareError;
    fake.mci->answers["status capture position"] = "5000";
    deviceMode(QStringLiteral("stopped"));
    model().tick();
    settle();

    EXPECT_EQ(
        fake.dialogs->messageTexts(),
        QStringList{QStringLiteral("录音意外停止：录音来源已断开（声音服务器停止或声卡被移除）"
                                   "。\r\n已录下的 5秒 已保留，可以保存。")});
    EXPECT_TRUE(fake.mci->commands.contains("save capture /music/kept.wav"));
    EXPECT_EQ(enabledStates(), "1010");
}

// A programmed recording ended by a write failure still saves automatically. It also ends the plan
// and tells how short the recording came out (30000 ms, that is 30 seconds).
TEST_F(MainRecorder, AProgrammedRecordingCutShortSavesWhatItHasAndSaysItIsShort) {
    arm();
    fake.clock->set(settings.startTime.addSecs(1));
    model().tick();
    settle();
    deviceMode(QStringLiteral("recording"));
    model().tick();
    settle();
    fake.mci->onceResults["stop capture"] = mci::kFileWriteFailed;
    fake.mci->answers["status capture position"] = "30000";
    deviceMode(QStringLiteral("stopped"));
    model().tick();
    settle();

    EXPECT_TRUE(settings.programmedDone);
    EXPECT_FALSE(settings.programmedActive);
    EXPECT_TRUE(fake.mci->commands.last().startsWith("save capture /program/录音文件/录音_从"));
    const QStringList said = fake.dialogs->messageTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().startsWith(QStringLiteral(
        "录音提前结束：磁盘已满，文件夹 /cache/capture 无法再写入。\r\n只录下了 30秒。\r\n"
        "已录下的部分已被保存！\r\n文件名: /program/录音文件/录音_从")))
        << said.front().toStdString();
}

// On the main window the refused start is told after a tick, and the states fall back to "1010".
TEST_F(MainRecorder, ARefusedStartLeavesRecordUsable) {
    fake.mci->results["record capture"] = mci::kCannotLoadDriver;
    model().record();
    settle();
    model().tick();
    settle();
    EXPECT_EQ(enabledStates(), "1010");
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{"无法录音：连接不上声音服务器（PulseAudio），请确认声音服务正在运行"});
}

// On the offline window Record is usable again straight after the refused start, with nothing else
// enabled.
TEST_F(OfflineRecorder, ARefusedStartLeavesRecordUsable) {
    fake.mci->results["record capture"] = mci::kCannotLoadDriver;
    model().record();
    settle();
    EXPECT_EQ(enabledStates(), "1000");
}

// The program stalled or the computer slept past a programmed time: the recording is told and
// named as it happened, not as it was planned.
TEST_F(MainRecorder, AProgrammedRecordingThatRanLateIsToldAndNamedByItsRealTimes) {
    // A lateness of one second still counts as on time and is named by the planned times. A start
    // 600 seconds late gives 14:30:00 and a leading note. A stop 125 seconds late names 14:37:05
    // and adds no note.
    const struct {
        const char* what;
        qint64 startLate; // seconds after the programmed start that its tick came
        qint64 stopLate;  // likewise for the stop
        const char* note;
        const char* name;
    } cases[] = {
        {"on time", 1, 1, "", "录音_从2009-3-15_14.20.00到2009-3-15_14.35.00.wav"},
        {"start late", 600, 1,
         "计划录音开始晚了：原定 2009-3-15 14:20:00 开始，实际从 2009-3-15 14:30:00 "
         "才开始录音。\r\n",
         "录音_从2009-3-15_14.30.00到2009-3-15_14.35.00.wav"},
        {"stop late", 1, 125, "", "录音_从2009-3-15_14.20.00到2009-3-15_14.37.05.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Old boxes are cleared and programmedDone is reset, so each case can arm again and its
        // messages are compared alone.
        fake.dialogs->shown.clear();
        settings.programmedDone = false;
        arm();
        ASSERT_EQ(settings.startTime.toString(Qt::ISODate), "2009-03-15T14:20:00");
        fake.clock->set(settings.startTime.addSecs(c.startLate));
        model().tick();
        settle();
        ASSERT_TRUE(settings.programmedActive);
        deviceMode(QStringLiteral("recording"));
        fake.mci->answers["status capture position"] = "900000";
        fake.clock->set(settings.stopTime.addSecs(c.stopLate));
        model().tick();
        settle();

        const QString path = QStringLiteral("/program/录音文件/") + QString::fromUtf8(c.name);
        EXPECT_EQ(fake.dialogs->messageTexts(),
                  QStringList{QString::fromUtf8(c.note) +
                              QStringLiteral("你的计划录音已完成，录音已被保存！\r\n文件名: ") +
                              path});
        EXPECT_EQ(fake.mci->commands.last(), "save capture " + path);
        // The device is stopped and the clock moved back to 14:05, so the next case's programmed
        // start lies in the future again.
        deviceMode(QStringLiteral("stopped"));
        fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5)));
    }
}

// The start comes 300 seconds late, at 14:25. The late-start note comes before the save dialog,
// whose name begins at the real 14:25:00 and ends at the planned 14:35:00.
TEST_F(MainRecorder, ALateStartOnTheMainWindowWithoutAutomaticSaveIsToldBeforeTheSaveDialog) {
    settings.automaticSave = false;
    arm();
    fake.mci->answers["status capture position"] = "900000";
    fake.clock->set(settings.startTime.addSecs(300));
    model().tick();
    settle();
    fake.clock->set(settings.stopTime.addSecs(1));
    model().tick();
    settle();

    ASSERT_EQ(fake.dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(fake.dialogs->messageTexts().front().startsWith(QStringLiteral(
        "计划录音开始晚了：原定 2009-3-15 14:20:00 开始，实际从 2009-3-15 14:25:00")));
    EXPECT_EQ(fake.dialogs->shown.back().file.fileName,
              QStringLiteral("录音_从2009-3-15_14-25-00到2009-3-15_14-35-00.wav"));
}

// The sound server dropped sound because the capture fell behind: said once for the recording,
// and a new recording starts without the notice.
TEST_F(MainRecorder, DroppedSoundIsToldOncePerRecording) {
    QStringList notices;
    // Each announced notice is recorded, so the test can prove the dropped-sound notice was
    // announced once and then cleared once.
    QObject::connect(&model(), &RecorderModel::captureNoticeChanged,
                     [&](const QString& notice) { notices << notice; });
    model().record();
    settle();
    tickRecording(*this);
    EXPECT_TRUE(model().captureNotice().isEmpty());

    fake.mci->answers["status capture overflow"] = "true";
    // Three ticks that report overflow must announce the notice only once.
    for (int tick = 0; tick < 3; ++tick)
        tickRecording(*this);
    EXPECT_EQ(model().captureNotice(), kDroppedSoundNotice);
    fake.mci->answers["status capture overflow"] = "false";
    tickStopped(*this); // a stopped device is not asked, and the notice stays with its recording
    EXPECT_EQ(model().captureNotice(), kDroppedSoundNotice);

    // The save dialog is cancelled, so the next Record starts from a stopped model.
    fake.dialogs->fileAnswers = {QString()};
    model().stop();
    settle();
    // A new recording clears the notice, and the clearing is announced as an empty text.
    model().record();
    settle();
    tickRecording(*this);
    EXPECT_TRUE(model().captureNotice().isEmpty());
    EXPECT_EQ(notices, (QStringList{kDroppedSoundNotice, QString()}));
}
