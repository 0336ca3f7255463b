// SPDX-License-Identifier: GPL-3.0-or-later
#include "product/titles.h"
#include "recording/core/capture_control.h"
#include "recording/core/user_asker.h"
#include "support/fakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Lets the boxes asked for open and be answered.
void settle() {
    // Boxes from DeferredAsker open from the event loop, not inside the call that reported. The
    // loop is therefore turned a fixed four times before anything shown is read.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

// A capture control on fake devices whose reports reach the fake dialogs through the recorder's
// asker.
struct ReportingCaptureControl {
    // With no device given, the control runs on the fake platform's recording MCI, and a test may
    // pass a wrapper around it instead. The members are declared fake, settings, asker,
    // captureControl, so everything the control refers to is built before it.
    explicit ReportingCaptureControl(Mci* device = nullptr)
        : captureControl(device ? *device : *fake.mci, settings) {
        captureControl.reportThrough(&asker);
    }
    // What reached the user once the boxes had their turn.
    QStringList messages() {
        // Messages are read only after the deferred boxes have had their turn; before that the
        // fake has shown nothing.
        settle();
        return fake.dialogs->messageTexts();
    }

    fakes::FakePlatform fake;
    RecordingSettings settings;
    // All reports of the control go through this asker to the fake dialogs.
    DeferredAsker asker{*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle};
    CaptureControl captureControl;
};

class CaptureControlTest : public ::testing::Test {
protected:
    // The fake MCI returns the given code for exactly this command string and 0 for others. The
    // default is 263, and the save test passes 286.
    void fail(const QString& command, int code = 263) { fake.mci->results[command] = code; }
    QStringList messages() { return parts.messages(); }

    // parts is declared before the references, so they bind to members that are already built.
    ReportingCaptureControl parts;
    fakes::FakePlatform& fake = parts.fake;
    RecordingSettings& settings = parts.settings;
    CaptureControl& captureControl = parts.captureControl;
};

// One operation: its expected commands in order, and for each command that may fail, the messages
// that failure shows.
struct OperationCase {
    const char* name;
    std::function<void(CaptureControl&, RecordingSettings&)> run;
    QStringList commands;
    // failing command -> the messages it shows
    std::vector<std::pair<QString, QStringList>> failures;
};

} // namespace

// Each case runs once cleanly and then once per listed failure, each time on a fresh control. A
// failure must not stop later commands, and its messages must appear only after the event loop
// turns.
TEST_F(CaptureControlTest, EachOperationSendsItsCommandsInOrderAndReportsEachFailure) {
    const std::vector<OperationCase> cases = {
        {"OpenCaptureDevice",
         [](CaptureControl& e, RecordingSettings&) { e.openCaptureDevice(); },
         {"close all", "open new type waveaudio alias capture"},
         {{"close all", {"Closing all MCI operations failed!"}},
          {"open new type waveaudio alias capture", {"Opening new wave failed!"}}}},
        {"ApplyCaptureFormat 8-bit mono 6000",
         [](CaptureControl& e, RecordingSettings& s) {
             // The numbers trace as follows: alignment 1 = 1 channel × 8 bits / 8, and bytespersec
             // 6000 = 6000 samples per second × 1 byte per sample. A failing format command shows
             // no message.
             s.bitsPerSample = 8;
             s.channelCount = 1;
             s.sampleRate = 6000;
             e.applyCaptureFormat();
         },
         {"seek capture to start",
          "set capture alignment 1 bitspersample 8 samplespersec 6000 channels 1 bytespersec 6000"},
         {{"seek capture to start", {"Starting recording failed!"}},
          {"set capture alignment 1 bitspersample 8 samplespersec 6000 channels 1 bytespersec 6000",
           {}}}},
        {"StartRecording with MIDI",
         [](CaptureControl& e, RecordingSettings& s) {
             // In manual mode with a MIDI name, the MIDI file is opened as a sequencer and played
             // before the capture records. A failing record shows the device code 263 in its text.
             s.midiFileName = "/m/SONG~1.MID";
             s.recordImmediate = false;
             e.startRecording();
         },
         {"open /m/SONG~1.MID type sequencer alias midi", "play midi", "record capture"},
         {{"open /m/SONG~1.MID type sequencer alias midi", {"Opening midi file failed!"}},
          {"play midi", {"Playing midi file failed!"}},
          {"record capture", {"无法录音：声音设备出错（263）"}}}},
        {"StopRecording with MIDI",
         [](CaptureControl& e, RecordingSettings& s) {
             // Stopping stops the capture before the MIDI playback, whatever recordImmediate is.
             s.midiFileName = "x.mid";
             e.stopRecording();
         },
         {"stop capture", "stop midi"},
         {{"stop capture", {"Stopping recording failed!"}},
          {"stop midi", {"Stopping playing midi file failed!"}}}},
        {"CloseCaptureDevice",
         [](CaptureControl& e, RecordingSettings&) { e.closeCaptureDevice(); },
         {"close capture"},
         {{"close capture", {"Closing MCI failed!"}}}},
        {"CapturePosition",
         [](CaptureControl& e, RecordingSettings&) { e.capturePosition(); },
         {"set capture time format ms", "status capture position"},
         {{"set capture time format ms", {"Setting format in milliseconds failed!"}},
          {"status capture position", {"Finding position failed!", "Error in position"}}}},
        {"PlayCaptureFrom",
         [](CaptureControl& e, RecordingSettings&) { e.playCaptureFrom(1500); },
         {"set capture time format ms", "play capture from 1500"},
         {{"set capture time format ms", {"Setting format in milliseconds failed!"}},
          {"play capture from 1500",
           {"Playing from indicated position failed!", "Play from position doesn't work...."}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A fresh set of fakes for the clean run keeps its commands and boxes apart from the
            // failure runs.
            ReportingCaptureControl clean;
            c.run(clean.captureControl, clean.settings);
            EXPECT_EQ(clean.fake.mci->commands, c.commands);
            EXPECT_TRUE(clean.messages().isEmpty());
        }
        for (const auto& [command, shown] : c.failures) {
            SCOPED_TRACE(command.toStdString());
            ReportingCaptureControl failing;
            // Only this one command fails; every other command in the case succeeds.
            failing.fake.mci->results[command] = 263;
            c.run(failing.captureControl, failing.settings);
            EXPECT_EQ(failing.fake.mci->commands, c.commands) << "every step runs after a failure";
            // The step does not wait for anybody: its reports open once it has returned.
            EXPECT_TRUE(failing.fake.dialogs->shown.isEmpty());
            // Deferred reports keep their order, so a failure with two messages shows them in
            // sequence.
            EXPECT_EQ(failing.messages(), shown);
            for (const auto& box : failing.fake.dialogs->shown)
                EXPECT_EQ(box.title, QStringLiteral("岚舟英语听力收音机"));
        }
    }
}

// With recordImmediate true and a MIDI name, the only message is the notice naming the file.
TEST_F(CaptureControlTest, MidiMessageOnlyInManualMode) {
    settings.midiFileName = "a.mid";
    settings.recordImmediate = true;
    captureControl.startRecording();
    EXPECT_EQ(messages(), QStringList{"Midi file a.mid will be recorded"});
}

// The fake returns the same length answer whatever the time format, so a wrapper is needed to tell
// milliseconds from bytes.
TEST_F(CaptureControlTest, StatisticsTextOfATenSecondStereoRecording) {
    fake.mci->answers = {{"status capture length", "10000"},
                         {"status capture channels", "2"},
                         {"status capture bitspersample", "16"},
                         {"status capture samplespersec", "44100"}};
    // The length query answers in the time format set just before it.
    struct LengthByFormat final : Mci {
        // The wrapper keeps the recording fake, so every command is still logged and answered
        // there.
        explicit LengthByFormat(fakes::RecordingMci& inner) : inner_(inner) {}
        // The time format set last decides the length answer: 10000 for milliseconds, and 1764000
        // for bytes, which is 10 s × 44100 samples × 2 channels × 2 bytes.
        int send(const QString& command, QString* answer) override {
            if (command.startsWith("set capture time format"))
                bytes_ = command.endsWith("bytes");
            const int result = inner_.send(command, answer);
            // Only the length answer is replaced; results and other answers come from the inner
            // fake.
            if (command == "status capture length" && answer)
                *answer = bytes_ ? QStringLiteral("1764000") : QStringLiteral("10000");
            return result;
        }
        fakes::RecordingMci& inner_;
        bool bytes_ = false;
    } mci(*fake.mci);
    CaptureControl statistics(mci, settings);

    statistics.refreshStatistics();

    // Seconds come from 10000 ms / 1000. Each number uses numberText's form with a leading blank,
    // and 2 channels give the stereo word.
    EXPECT_EQ(settings.statisticsText,
              QStringLiteral("时长: 10秒( 1764000字节)\r\n 立体声 -  16 bits -  44100 samples per "
                             "second \r\n\r\n"));
    // The sample-rate query is the last command, after the resolution query.
    EXPECT_EQ(fake.mci->commands.last(2),
              (QStringList{"status capture bitspersample", "status capture samplespersec"}));
}

TEST_F(CaptureControlTest, StatisticsOfAnEmptyMonoCaptureAndOddAnswers) {
    fake.mci->answers = {
        {"status capture length", "0"},
        {"status capture channels", "1"},
        {"status capture bitspersample", "8"},
        {"status capture samplespersec", QStringLiteral("6000") + QChar(0) + "junk"}};
    // An answer is cut at its first NUL, so "6000" is read and the junk is ignored. A length of 0
    // gives 0 seconds and 0 bytes.
    captureControl.refreshStatistics();
    EXPECT_EQ(settings.statisticsText,
              QStringLiteral(
                  "时长: 0秒( 0字节)\r\n 单声道 -  8 bits -  6000 samples per second \r\n\r\n"));

    // A count of 3 is neither mono nor stereo, so no channel word is written and the line goes
    // straight to the bits.
    fake.mci->answers["status capture channels"] = "3";
    captureControl.refreshStatistics();
    EXPECT_TRUE(settings.statisticsText.contains(QStringLiteral("字节)\r\n 8 bits")));
}

TEST_F(CaptureControlTest, StatusTextTranslatesTheThreeModesOnly) {
    const struct {
        const char* answer;
        const char* text;
    } cases[] = {{"stopped", "AudioRecorder: 停止"},
                 {"recording", "AudioRecorder: 正在录音"},
                 {"playing", "AudioRecorder: 正在回放"},
                 {"paused", "AudioRecorder: paused"},
                 {"not ready", "AudioRecorder: not ready"}};
    // Only stopped, recording and playing are translated; any other mode is appended after the
    // prefix as answered.
    for (const auto& c : cases) {
        fake.mci->answers["status capture mode"] = c.answer;
        captureControl.refreshStatusText();
        EXPECT_EQ(settings.statusText, QString::fromUtf8(c.text));
    }
}

// Five failing ticks show one box, and the status text keeps only the prefix.
TEST_F(CaptureControlTest, MonitorQueryFailureIsShownOncePerEpisode) {
    fail("status capture mode");
    for (int tick = 0; tick < 5; ++tick)
        captureControl.refreshStatusText();
    EXPECT_EQ(messages(), QStringList{"Failure getting wave status..."});
    EXPECT_EQ(settings.statusText, "AudioRecorder: ");

    // A successful tick ends the failing run. The next failure counts as a new run and shows a
    // second box.
    fake.mci->results.clear(); // the episode ends
    captureControl.refreshStatusText();
    fail("status capture mode");
    captureControl.refreshStatusText();
    EXPECT_EQ(messages().size(), 2);
}

// Every refresh sends seven commands: set milliseconds, length, set bytes, length, channels,
// resolution and sample rate. Because both length queries use the same string, failing it shows
// two messages.
TEST_F(CaptureControlTest, EachFailingStatisticsStepIsShownOnceWhileItFails) {
    const struct {
        const char* command;
        QStringList messages;
    } cases[] = {
        {"set capture time format ms", {"Setting time format in milliseconds failed!"}},
        {"status capture length",
         {QStringLiteral("Finding 时长(字节): in milliseconds failed!"),
          QStringLiteral("Finding 时长(字节): in bytes failed!")}},
        {"set capture time format bytes", {"Setting time format in bytes failed!"}},
        {"status capture channels", {"Finding number of channels failed!"}},
        {"status capture bitspersample", {"Finding resolution failed!"}},
        {"status capture samplespersec", {"Finding sample rate failed!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ReportingCaptureControl failing;
        failing.fake.mci->answers = {{"status capture length", "10000"},
                                     {"status capture channels", "2"},
                                     {"status capture bitspersample", "16"},
                                     {"status capture samplespersec", "44100"}};
        // Only this step fails, and its messages are shown once across the five ticks.
        failing.fake.mci->results[c.command] = 263;
        for (int tick = 0; tick < 5; ++tick)
            failing.captureControl.refreshStatistics();
        EXPECT_EQ(failing.messages(), c.messages);
        EXPECT_EQ(failing.fake.mci->commands.size(), 5 * 7); // every step still runs on every tick
    }
}

TEST_F(CaptureControlTest, SaveWithABlankGoesThroughTheAliasAndTheRenameCompletesIt) {
    QTemporaryDir folder;
    const QString wanted = folder.filePath("my recording.wav");
    fake.mci->results.clear();

    // The name holds a blank, so the device is told to save under the blank-free alias. The wanted
    // name is kept for the later rename.
    EXPECT_TRUE(captureControl.saveCapture(wanted));

    EXPECT_TRUE(settings.renamePending);
    EXPECT_EQ(settings.pendingLongName, wanted);
    EXPECT_EQ(settings.pendingShortName, folder.filePath("MYRECO~1.WAV"));
    EXPECT_EQ(fake.mci->commands.last(), "save capture " + folder.filePath("MYRECO~1.WAV"));

    // The device wrote the file under its alias; the rename gives it the wanted name.
    QFile written(settings.pendingShortName);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("RIFF");
    written.close();
    // The alias file exists here, so it is renamed to the wanted name. The flag and the short name
    // are cleared, while the long name stays.
    captureControl.completePendingRename();
    EXPECT_TRUE(QFile::exists(wanted));
    EXPECT_FALSE(QFile::exists(folder.filePath("MYRECO~1.WAV")));
    EXPECT_FALSE(settings.renamePending);
    EXPECT_TRUE(settings.pendingShortName.isEmpty());
    EXPECT_EQ(settings.pendingLongName, wanted);
}

TEST_F(CaptureControlTest, FailedSaveNamesTheWantedPathAndAMissingAliasFileIsDropped) {
    QTemporaryDir folder;
    const QString wanted = folder.filePath("a b.wav");
    // For "a b.wav" the alias is AB~1.WAV; only the save of that alias fails, here with code 286.
    fail("save capture " + folder.filePath("AB~1.WAV"), 286);
    EXPECT_FALSE(captureControl.saveCapture(wanted));
    EXPECT_EQ(messages(), QStringList{"Saving file failed, file name was: " + wanted +
                                      "\r\n文件夹不存在或不允许写入"});
    // No alias file was written, so the pending rename is dropped without creating the wanted
    // file.
    captureControl.completePendingRename();
    EXPECT_FALSE(settings.renamePending);
    EXPECT_FALSE(QFile::exists(wanted));

    // A name without blanks is saved under itself, with no alias involved.
    EXPECT_TRUE(captureControl.saveCapture(folder.filePath("plain.wav")));
    EXPECT_EQ(fake.mci->commands.last(), "save capture " + folder.filePath("plain.wav"));
}

// A blank stands where a minus sign would go, trailing zeros are dropped, and all nine integer
// digits with three decimals are kept.
TEST(NumberText, LeadingBlankPointAndNoTrailingZeros) {
    EXPECT_EQ(numberText(0), " 0");
    EXPECT_EQ(numberText(10), " 10");
    EXPECT_EQ(numberText(1.5), " 1.5");
    EXPECT_EQ(numberText(-2.25), "-2.25");
    EXPECT_EQ(numberText(1764000), " 1764000");
    EXPECT_EQ(numberText(0.001), " 0.001");
    EXPECT_EQ(numberText(123456789.123), " 123456789.123");
}

TEST(ShortPathOf, BlankFreeAliasUnusedInItsFolder) {
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath("with blank"));
    const QString path = folder.filePath("with blank/录音 文件 一.wav");
    // Blanks are removed from the base name, ~1 is appended and the extension is upper-cased. The
    // blank in the folder name stays.
    EXPECT_EQ(shortPathOf(path), folder.filePath("with blank/录音文件一~1.WAV"));
    QFile taken(folder.filePath("with blank/录音文件一~1.WAV"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // Once ~1 exists in the folder, the next alias is ~2.
    EXPECT_EQ(shortPathOf(path), folder.filePath("with blank/录音文件一~2.WAV"));
    EXPECT_FALSE(containsBlank(QFileInfo(shortPathOf(path)).fileName()));
}

// A press handled late starts and stops the capture at its own moment; with a MIDI file to play
// first (and perhaps a box to answer), the recording starts with the file instead.
TEST_F(CaptureControlTest, RecordAndStopCarryThePressesMoment) {
    // The press moment of 123456789 ms appears in the commands that carry it. The same fixture
    // control is reused for both cases, with the command log cleared each time.
    const PressTime pressed{std::chrono::milliseconds(123'456'789)};
    const struct {
        const char* name;
        QString midiFile;
        QStringList commands;
    } cases[] = {
        {"no MIDI file", {}, {"record capture at 123456789", "stop capture at 123456789"}},
        {"a MIDI file first",
         "/m/SONG~1.MID",
         {"open /m/SONG~1.MID type sequencer alias midi", "play midi", "record capture",
          "stop capture at 123456789", "stop midi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.mci->commands.clear();
        settings.midiFileName = c.midiFile;
        EXPECT_TRUE(captureControl.startRecording(pressed));
        captureControl.stopRecording(pressed);
        EXPECT_EQ(fake.mci->commands, c.commands);
    }
}
