// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/mci.h"
#include "platform/mci/mci_command.h"
#include "platform/mci/sound_server_mci.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

TEST(MciCommand, SplitsVerbDeviceAndWordsAndKeepsASavedFileNameWhole) {
    // For save, everything after the device stays one string, so spaces and non-ASCII characters
    // in folders and names survive.
    const auto save = parseMciCommand(QStringLiteral("save capture /tmp/my folder/录音 一.wav"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->verb, "save");
    EXPECT_EQ(save->device, "capture");
    EXPECT_EQ(save->rest, QStringLiteral("/tmp/my folder/录音 一.wav"));

    const auto set = parseMciCommand(
        QStringLiteral("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 "
                       "bytespersec 176400"));
    ASSERT_TRUE(set);
    // The keyword matches regardless of case, and the word after it is returned. The keyword must
    // match whole, so "bytespersec2" finds nothing.
    EXPECT_EQ(set->valueAfter("BitsPerSample"), "16");
    EXPECT_EQ(set->valueAfter("bytespersec"), "176400");
    EXPECT_FALSE(set->valueAfter("bytespersec2"));

    // A command of only whitespace parses to no command at all.
    EXPECT_FALSE(parseMciCommand(QStringLiteral("   ")));
}

// Commands the device answers without a sound server.
TEST(SoundServerMci, AnswersStatusAndErrorsWithoutRecording) {
    QTemporaryDir spool;
    SoundServerMci mci(QStringLiteral("@DEFAULT_MONITOR@"), spool.path());
    QString answer;
    // Before open, the alias capture is unknown to the device. A second open under the same alias
    // is refused.
    EXPECT_EQ(mci.send("status capture mode", &answer), mci::kInvalidDevice);
    EXPECT_EQ(mci.send("open new type waveaudio alias capture"), mci::kOk);
    EXPECT_EQ(mci.send("open new type waveaudio alias capture"), mci::kDuplicateAlias);
    EXPECT_EQ(mci.send("status capture mode", &answer), mci::kOk);
    EXPECT_EQ(answer, "stopped");
    EXPECT_EQ(mci.send("set capture alignment 1 bitspersample 8 samplespersec 6000 channels 1 "
                       "bytespersec 6000"),
              mci::kOk);
    EXPECT_EQ(mci.send("status capture samplespersec", &answer), mci::kOk);
    EXPECT_EQ(answer, "6000");
    // Rates must agree: 4-byte frames at 44100 per second make 176400 bytes per second, not 1. The
    // earlier 1 × 6000 = 6000 agreed.
    EXPECT_EQ(mci.send("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 "
                       "bytespersec 1"),
              mci::kOutOfRange);
    // A 24-bit sample size is refused even when set alone.
    EXPECT_EQ(mci.send("set capture bitspersample 24"), mci::kOutOfRange);
    EXPECT_EQ(mci.send("set capture time format bytes"), mci::kOk);
    EXPECT_EQ(mci.send("status capture length", &answer), mci::kOk);
    // Nothing has been recorded, so the length in bytes is 0.
    EXPECT_EQ(answer, "0");
    EXPECT_EQ(mci.send("status capture overflow", &answer), mci::kOk);
    EXPECT_EQ(answer, "false"); // nothing recorded, nothing dropped
    // A keyword status does not know is refused with its own error, separate from an unknown verb.
    EXPECT_EQ(mci.send("status capture volume", &answer), mci::kUnrecognizedKeyword);
    EXPECT_EQ(mci.send("fly capture"), mci::kUnrecognizedCommand);
    EXPECT_EQ(mci.send("seek capture to start"), mci::kOk);
    // A target folder that does not exist makes the save fail.
    EXPECT_EQ(mci.send("save capture " + spool.filePath("missing/a.wav")), mci::kFileNotSaved);
    // A press's moment is a number of milliseconds; a saved file's name may hold the word.
    EXPECT_EQ(mci.send("record capture at once"), mci::kBadInteger);
    // Both "once" and "12.5" fail as whole milliseconds. Neither failed press leaves the device
    // recording.
    EXPECT_EQ(mci.send("stop capture at 12.5"), mci::kBadInteger);
    EXPECT_EQ(mci.send("status capture mode", &answer), mci::kOk);
    EXPECT_EQ(answer, "stopped");
    // After save, "at" inside the file name is not taken as a moment. Saving with nothing recorded
    // still makes the file.
    EXPECT_EQ(mci.send("save capture " + spool.filePath("look at this.wav")), mci::kOk);
    EXPECT_TRUE(QFileInfo::exists(spool.filePath("look at this.wav")));
    // Opening a sequencer on a missing file reports the file as not found.
    EXPECT_EQ(mci.send("open /nonexistent.mid type sequencer alias midi"), mci::kFileNotFound);
    EXPECT_EQ(mci.send("close capture"), mci::kOk);
    // After one close the alias is gone, so closing again finds no device. "close all" succeeds
    // with nothing open.
    EXPECT_EQ(mci.send("close capture"), mci::kInvalidDevice);
    EXPECT_EQ(mci.send("close all"), mci::kOk);
}
