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

// The frequency of a recorded tone, from the zero crossings of the first channel.
double toneFrequency(const QString& wavPath);

// The name of the private test server's null sink, and its monitor source.
inline const QString kTestSink = QStringLiteral("quillora_test");
inline const QString kTestMonitor = QStringLiteral("quillora_test.monitor");

} // namespace quillora::test
