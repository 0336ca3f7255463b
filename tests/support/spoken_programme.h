// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>
#include <vector>

namespace quillora::test {

// One of espeak-ng's voices at a speed in words a minute.
struct Speaker {
    QString voice;
    int wordsPerMinute = 175;
};

// A stretch of the programme, in milliseconds from its start.
struct TimedSpan {
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// A radio programme put together piece by piece: sentences said by espeak-ng, jingles (chords over
// a drum pattern) and beds (sustained chords) made by sox, and the pauses between them. Since
// every piece is placed by the maker, where each sentence starts and where the music plays is
// known. The pieces are made in a work folder; the programme is held in memory until written as
// a 16-bit mono WAV file at 22 050 Hz.
class ProgrammeMaker {
public:
    static constexpr int kSampleRate = 22050;

    explicit ProgrammeMaker(QString workFolder);

    // Each appends its piece and then the pause; false (with error()) when a tool failed. A
    // sentence is cut to where its sound begins and ends, so that its start is where it is heard.
    bool say(const QString& sentence, const Speaker& speaker, double pauseAfter);
    // variant chooses the chords and the tempo.
    bool playJingle(double seconds, int variant, double pauseAfter);
    bool playBed(double seconds, int variant, double pauseAfter);
    void pause(double seconds);

    // Writes the programme with steady noise at noiseDb (RMS, dBFS) under it.
    bool write(const QString& path, double noiseDb = -60.0) const;

    const QVector<qint64>& sentenceStartsMs() const { return starts_; }
    const QVector<TimedSpan>& musicMs() const { return music_; }
    qint64 durationMs() const;
    QString error() const { return error_; }

private:
    bool run(const QString& program, const QStringList& arguments);
    bool readPiece(const QString& path, std::vector<float>& samples);
    bool makeHits();
    bool makeJingle(const QString& path, double seconds, int variant);
    bool makeBed(const QString& path, double seconds, int variant);
    void appendMusic(const std::vector<float>& samples, double pauseAfter);
    QString piecePath(const QString& name);

    QString folder_;
    std::vector<float> samples_;
    QVector<qint64> starts_;
    QVector<TimedSpan> music_;
    int pieces_ = 0;
    bool hitsMade_ = false;
    QString error_;
};

} // namespace quillora::test
