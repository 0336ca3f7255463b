// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/save_format.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

namespace quillora {

// The stored settings' values where the store has none.
constexpr std::int32_t kDefaultSampleRate = 44100;
constexpr std::int16_t kDefaultChannelCount = 2;
constexpr std::int16_t kDefaultBitsPerSample = 16;
// A name without a folder: automatic saves go into the recordings folder (录音文件).
inline const QString kDefaultWaveFileName = QStringLiteral("Radio.wav");
constexpr bool kDefaultAutomaticSave = true;

// The sample rates the settings window offers, highest first.
constexpr std::array<std::int32_t, 5> kOfferedSampleRates = {44100, 22050, 11025, 8000, 6000};

// Programmed times are proposed a quarter of an hour apart, from a quarter of an hour ahead.
constexpr qint64 kProgrammedOffsetSeconds = 15 * 60;
// A stop time typed before the start becomes the start plus five minutes.
constexpr qint64 kShortestStopOffsetSeconds = 5 * 60;

// The one record of recording settings and recorder state, shared by the windows that host the
// recorder, the settings window and the capture control.
struct RecordingSettings {
    // Stored in the settings store between runs.
    std::int32_t sampleRate = kDefaultSampleRate;
    std::int16_t channelCount = kDefaultChannelCount;
    std::int16_t bitsPerSample = kDefaultBitsPerSample;
    QString waveFileName = kDefaultWaveFileName;
    bool automaticSave = kDefaultAutomaticSave;
    SaveFormat saveFormat = SaveFormat::Wav; // of the programmed recording's automatic save

    // Recorder state.
    bool recordImmediate = true;
    QDateTime startTime;
    QDateTime stopTime;
    // When the programmed recording really started and stopped: later than the times above when
    // the program was stalled or the computer suspended past them.
    QDateTime startedAt;
    QDateTime stoppedAt;
    bool programmedDone = false;
    bool programmedActive = false;
    bool playingBack = false;
    QString midiFileName;
    QString statusText;
    QString statisticsText;
    QString pendingLongName;
    QString pendingShortName;
    bool renamePending = false;
};

} // namespace quillora
