// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"
#include "recording/core/capture_control.h"
#include "recording/core/recorder_startup.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(PrepareRecorder, OpensTheDeviceLoadsTheSettingsAndSetsTheProgrammedTimes) {
    fakes::FakePlatform fake;
    fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(23, 50, 0)));
    // The stored format drives the device's set command: 8000 samples per second, one channel,
    // eight bits.
    fake.settings->values = {{"Rate", "8000"}, {"Channels", "1"}, {"Resolution", "8"}};
    RecordingSettings settings;
    // Each flag starts opposite to the value expected after preparation, so every expectation
    // below proves a reset rather than a default.
    settings.recordImmediate = false;
    settings.programmedDone = settings.programmedActive = settings.playingBack = true;
    settings.midiFileName = QStringLiteral("a.mid");
    settings.renamePending = true;
    CaptureControl captureControl(*fake.mci, settings);

    prepareRecorder(settings, captureControl, *fake.settings, *fake.clock);

    // The derived fields follow from the stored ones: alignment is 1 channel × 8 bits / 8 = 1 byte
    // per frame, and bytes per second is 8000 × 1 = 8000. The order matters: every device is
    // closed before the capture alias is opened.
    EXPECT_EQ(
        fake.mci->commands,
        (QStringList{"close all", "open new type waveaudio alias capture", "seek capture to start",
                     "set capture alignment 1 bitspersample 8 samplespersec 8000 channels 1 "
                     "bytespersec 8000"}));
    EXPECT_TRUE(settings.recordImmediate);
    EXPECT_FALSE(settings.programmedDone);
    EXPECT_FALSE(settings.programmedActive);
    EXPECT_FALSE(settings.playingBack);
    EXPECT_TRUE(settings.midiFileName.isEmpty());
    EXPECT_FALSE(settings.renamePending);
    // A start at 23:50 lands on the next day: date and time, not time of day.
    EXPECT_EQ(settings.startTime, QDateTime(QDate(2026, 12, 16), QTime(0, 5, 0)));
    // The stop follows the start by fifteen minutes, 00:05 to 00:20 on the sixteenth.
    EXPECT_EQ(settings.stopTime, QDateTime(QDate(2026, 12, 16), QTime(0, 20, 0)));
}
