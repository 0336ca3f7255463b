#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace quillora {

// Programmed times are proposed a quarter of an hour apart, from a quarter of an hour ahead.
constexpr qint64 kProgrammedOffsetSeconds = 15 * 60;
// A stop time typed before the start becomes the start plus five minutes.
constexpr qint64 kShortestStopOffsetSeconds = 5 * 60;

// The one record of recording settings and recorder state, shared by the windows that host the
// recorder, the settings window and the engine.
struct RecordingSettings {
    // Stored in the settings store between runs.
    std::int32_t SampleRate = 44100;
    std::int16_t ChannelCount = 2;
    std::int16_t BitsPerSample = 16;
    QString WaveFileName = QStringLiteral("C:\\Radio.wav");
    bool AutomaticSave = true;

    // Recorder state.
    bool RecordImmediate = true;
    QDateTime StartTime;
    QDateTime StopTime;
    bool ProgrammedDone = false;
    bool ProgrammedActive = false;
    bool PlayingBack = false;
    QString MidiFileName;
    QString StatusText;
    QString StatisticsText;
    QString PendingLongName;
    QString PendingShortName;
    bool RenamePending = false;
};

} // namespace quillora
