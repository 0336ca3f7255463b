// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace quillora::test {

// The frames a sound file's header gives; -1 when it cannot be read.
qint64 framesOf(const QString& path);

// A WAV file of a sine tone, 16-bit mono.
QByteArray toneWav(double frequency, double seconds, int sampleRate = 44100);

// Writes a sine tone file, 16-bit mono WAV or an MP3 (libsndfile's MPEG layer III). False when
// it could not be written.
enum class ToneFormat { Wav, Mp3 };
bool writeToneFile(const QString& path, double frequency, double seconds, ToneFormat format);

// The frequency of what a sound server source delivers during ms milliseconds, from its zero
// crossings; negative when the source cannot be read.
double sourceFrequency(const QString& source, int ms);

// The root-mean-square level (0 to 1) of what a sound server source delivers during ms
// milliseconds, with the event loop running meanwhile; negative when the source cannot be read.
double sourceLevel(const QString& source, int ms);

// Plays a sine tone into the sound server's default sink until destroyed.
class TonePlayer {
public:
    explicit TonePlayer(double frequency);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;
    bool playing() const { return started_; }

private:
    struct State;
    State* state_;
    bool started_ = false;
};

// Plays silence into a sink through a buffer of bufferMs, and a sine tone from a chosen moment
// on. The sound server's timing says when each written block plays, so the moment the tone's first
// sample reached the sink is known, whatever the buffer.
class TimedTonePlayer {
public:
    // toneAtUs: the steady-clock moment (microseconds) from which the tone is to play.
    TimedTonePlayer(const QString& sink, int bufferMs, double frequency, qint64 toneAtUs);
    ~TimedTonePlayer();
    TimedTonePlayer(const TimedTonePlayer&) = delete;
    TimedTonePlayer& operator=(const TimedTonePlayer&) = delete;
    bool playing() const { return started_; }
    // When the tone's first sample played (steady clock, microseconds); 0 until it has been
    // written.
    qint64 toneOnsetUs() const;

private:
    struct State;
    State* state_;
    bool started_ = false;
};

// Microseconds of the steady clock, the clock the recorder's presses are taken on.
qint64 steadyMicroseconds();

// Where a recorded tone begins: the first frame of the first channel louder than a quarter of
// full scale, in seconds from the file's start; negative when there is none.
double toneOnsetSeconds(const QString& wavPath);

// The root-mean-square level (0 to 1) of a sound file's first channel in its last ms milliseconds.
double tailLevel(const QString& path, int ms);

// The frequency of a recorded tone, from the zero crossings of the first channel over the samples
// that are not silent; negative when the file holds no sound.
double toneFrequency(const QString& wavPath);

// The name of the private test server's null sink, and its monitor source.
inline const QString kTestSink = QStringLiteral("quillora_test");
inline const QString kTestMonitor = QStringLiteral("quillora_test.monitor");

} // namespace quillora::test
