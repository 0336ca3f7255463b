// SPDX-License-Identifier: GPL-3.0-or-later
// The learner's voice recorder on the private sound server: the null sink's monitor stands in for
// the microphone, named explicitly, since the server's default source is that monitor.
#include "platform/mci/sound_server_voice_recorder.h"
#include "platform/mci/sound_sources.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;

namespace {

// Each test gets a fresh temporary folder. The recorder's spool folder and the attempt's output
// file both live inside it, so nothing one test leaves behind reaches another.
class VoiceRecorderTest : public ::testing::Test {
protected:
    // Only a path: the folder is not created here. It is handed to the recorder at construction,
    // and the spool-cleanup test creates it itself beforehand.
    QString spool() const { return folder.filePath(QStringLiteral("spool")); }
    QString attempt() const { return folder.filePath(QStringLiteral("attempt.wav")); }

    QTemporaryDir folder;
};

// Each row gives what is asked for, the name expected back (nullopt when nothing should be found)
// and whether the found source is a monitor. An empty request resolves to the server's default
// source.
TEST(SoundSources, TheDefaultAndNamedSourcesAreFoundAndMonitorsTold) {
    const struct {
        QString asked;
        std::optional<QString> name;
        bool monitor;
    } cases[] = {
        // The private server has no microphone: its default source is the null sink's monitor.
        {QString(), test::kTestMonitor, true},
        {test::kTestMonitor, test::kTestMonitor, true},
        {QStringLiteral("no_such_source"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        const std::optional<SoundSource> found = findSoundSource(c.asked);
        // Asserted rather than expected, because the dereference of found below needs both sides
        // to agree; rows that expect nothing stop after this check.
        ASSERT_EQ(found.has_value(), c.name.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->name, *c.name);
        EXPECT_EQ(found->monitor, c.monitor);
    }
}

// No source is named, so the recorder takes the server default, which is a monitor. record()
// refuses at once, and problem() carries a message that names that monitor.
TEST_F(VoiceRecorderTest, TheDefaultSourceIsRefusedWhenItIsOnlyAMonitor) {
    SoundServerVoiceRecorder recorder(QString(), spool());
    EXPECT_FALSE(recorder.record(attempt(), 1000));
    EXPECT_FALSE(recorder.recording());
    EXPECT_TRUE(recorder.problem().contains(QStringLiteral("没有麦克风")))
        << recorder.problem().toStdString();
    EXPECT_TRUE(recorder.problem().contains(test::kTestMonitor))
        << recorder.problem().toStdString();
    // Spinning the event loop gives a capture that had started anyway time to write the attempt
    // file; the file's absence then shows none did.
    test::spin(200);
    EXPECT_FALSE(QFile::exists(attempt()));
}

// Two rows: with a 440 Hz tone playing into the null sink, the peak level must lie between 0.3 and
// 0.45; in silence it must stay at or under 0.01. Only the tone row goes on to check pitch and
// playback.
TEST_F(VoiceRecorderTest, RecordsTheSetLengthWithItsLevelAndPlaysItBack) {
    const struct {
        bool tone;
        double lowestPeak, highestPeak;
    } cases[] = {{true, 0.3, 0.45}, {false, 0.0, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tone);
        // Removes the previous row's file, so the length and pitch checks see only this row's
        // recording.
        QFile::remove(attempt());
        // The tone starts before the recorder does, so the monitor already carries sound when
        // capture begins. It is reset only after the recorded signal.
        std::unique_ptr<test::TonePlayer> tone;
        if (c.tone)
            tone = std::make_unique<test::TonePlayer>(440);
        SoundServerVoiceRecorder recorder(test::kTestMonitor, spool());
        QSignalSpy levels(&recorder, &VoiceRecorder::levelChanged);
        QSignalSpy recorded(&recorder, &VoiceRecorder::recorded);
        ASSERT_TRUE(recorder.record(attempt(), 1200)) << recorder.problem().toStdString();
        EXPECT_TRUE(recorder.recording());
        // Waits on the recorded signal, not a fixed delay; its first argument must be the output
        // path.
        ASSERT_TRUE(test::waitUntil([&] { return !recorded.isEmpty(); }));
        tone.reset();
        EXPECT_EQ(recorded.first().first().toString(), attempt());
        EXPECT_FALSE(recorder.recording());
        // Exactly the length asked, however late the end was handled.
        EXPECT_NEAR(static_cast<double>(test::framesOf(attempt())), 1.2 * 44100, 2);
        // Each levelChanged emission carries the level as its first argument; the highest one over
        // the capture is the peak.
        double peak = 0;
        for (const QList<QVariant>& level : levels)
            peak = std::max(peak, level.first().toDouble());
        // At least five level updates over 1.2 s.
        EXPECT_GE(levels.size(), 5);
        EXPECT_GE(peak, c.lowestPeak);
        EXPECT_LE(peak, c.highestPeak);
        // Nothing of the capture stays among the recorder's spools.
        EXPECT_TRUE(QDir(spool()).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty());
        if (!c.tone)
            continue;
        EXPECT_NEAR(test::toneFrequency(attempt()), 440, 5);

        // The spy is attached before play(), so an early playingEnded is not missed.
        QSignalSpy ended(&recorder, &VoiceRecorder::playingEnded);
        ASSERT_TRUE(recorder.play(attempt())) << recorder.problem().toStdString();
        // The recording is played while the monitor is sampled for 500 ms; finding 440 Hz there
        // shows the recorded tone itself came back.
        EXPECT_NEAR(test::sourceFrequency(test::kTestMonitor, 500), 440, 10);
        EXPECT_TRUE(test::waitUntil([&] { return !ended.isEmpty(); }));
        EXPECT_FALSE(recorder.playing());
    }
}

// Cancelled 100 ms into a 300 ms recording, then waiting well past its planned end. Neither
// recorded nor recordingFailed may fire, and neither the attempt nor any spool WAV may remain.
TEST_F(VoiceRecorderTest, ACancelledRecordingLeavesNothingAndSaysNothing) {
    SoundServerVoiceRecorder recorder(test::kTestMonitor, spool());
    QSignalSpy recorded(&recorder, &VoiceRecorder::recorded);
    QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
    ASSERT_TRUE(recorder.record(attempt(), 300)) << recorder.problem().toStdString();
    test::spin(100);
    recorder.cancel();
    test::spin(500);
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(QFile::exists(attempt()));
    EXPECT_TRUE(QDir(spool()).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty());
}

// A WAV named like a capture spool and an unrelated text file are left in the spool folder.
// Constructing the recorder alone must remove the WAV and keep the other file.
TEST_F(VoiceRecorderTest, WhatAnEarlierRunLeftAmongItsSpoolsGoes) {
    QDir().mkpath(spool());
    const QString left = QDir(spool()).filePath(QStringLiteral("capture-abc123.wav"));
    QFile file(left);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::toneWav(440, 0.5));
    file.close();
    const QString notOurs = QDir(spool()).filePath(QStringLiteral("notes.txt"));
    QFile other(notOurs);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    SoundServerVoiceRecorder recorder(test::kTestMonitor, spool());
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(notOurs));
}

// play() on a path that does not exist returns false, leaves the recorder not playing and names
// the file in problem().
TEST_F(VoiceRecorderTest, AFileThatCannotBeReadIsNotPlayed) {
    SoundServerVoiceRecorder recorder(test::kTestMonitor, spool());
    EXPECT_FALSE(recorder.play(folder.filePath(QStringLiteral("missing.wav"))));
    EXPECT_FALSE(recorder.playing());
    EXPECT_TRUE(recorder.problem().contains(QStringLiteral("missing.wav")));
}

} // namespace
