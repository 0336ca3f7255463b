#pragma once

#include <QByteArray>
#include <QString>

namespace quillora::test {

// A WAV file of a sine tone, 16-bit mono.
QByteArray toneWav(double frequency, double seconds, int sampleRate = 44100);

// The root-mean-square level (0 to 1) of what a sound server source delivers during ms
// milliseconds, with the event loop running meanwhile; negative when the source cannot be read.
double sourceLevel(const QString& source, int ms);

// The name of the private test server's null sink, and its monitor source.
inline const QString kTestSink = QStringLiteral("quillora_test");
inline const QString kTestMonitor = QStringLiteral("quillora_test.monitor");

} // namespace quillora::test
