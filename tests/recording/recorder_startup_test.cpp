/*
 * Checks that InitRecorder reads the sample rate from the settings store and resets the record to
 * manual mode, with every programmed, playback, MIDI-name and rename flag cleared. It also checks
 * that the programmed start is put 15 minutes after the clock and the stop 15 minutes after that.
 */
#include "platform/fakes/fakes.h"
#include "recording/recorder_startup.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(InitRecorder, SetsManualModeAndProgrammedTimesAQuarterHourApart) {
    fakes::FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(23, 50, 0)));
    fakes::MemorySettingsStore store;
    store.values = {{"Rate", "8000"}};
    RecordingSettings settings;
    settings.RecordImmediate = false;
    settings.ProgrammedDone = settings.ProgrammedActive = settings.PlayingBack = true;
    settings.MidiFileName = QStringLiteral("a.mid");
    settings.RenamePending = true;

    InitRecorder(settings, store, clock);

    EXPECT_EQ(settings.SampleRate, 8000);
    EXPECT_TRUE(settings.RecordImmediate);
    EXPECT_FALSE(settings.ProgrammedDone);
    EXPECT_FALSE(settings.ProgrammedActive);
    EXPECT_FALSE(settings.PlayingBack);
    EXPECT_TRUE(settings.MidiFileName.isEmpty());
    EXPECT_FALSE(settings.RenamePending);
    // A start at 23:50 lands on the next day: date and time, not time of day.
    EXPECT_EQ(settings.StartTime, QDateTime(QDate(2026, 12, 16), QTime(0, 5, 0)));
    // 23:50 plus 900 s gives 00:05 and plus another 900 s gives 00:20, both on the following day.
    EXPECT_EQ(settings.StopTime, QDateTime(QDate(2026, 12, 16), QTime(0, 20, 0)));
}
