// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>
#include <atomic>
#include <optional>

namespace quillora {

// The numbers of the pause finding, in one place.
struct PauseRules {
    // The loudness envelope has one value per frame of this length.
    int frameMs = 10;
    // A pause is a stretch this long or longer that stays under the threshold.
    int shortestPauseMs = 300;
    // The noise floor and the speech level are these quantiles of the frames' levels.
    double floorQuantile = 0.10;
    double speechQuantile = 0.90;
    // The threshold stands this far over the noise floor, as a share of the way to the speech
    // level, and never less than minimumMarginDb over the floor.
    double thresholdShare = 0.35;
    double minimumMarginDb = 6.0;
    // Levels below this count as digital silence.
    double silenceDb = -90.0;
};

// A stretch of the recording, in milliseconds from its start.
struct Span {
    qint64 startMs = 0;
    qint64 endMs = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// What the analysis finds in a recording: its loudness in frames and its sentences, the stretches
// between the pauses.
struct SoundMap {
    int frameMs = 10;
    // One level per frame, in dBFS (RMS of the mixed-down channels).
    QVector<float> levelsDb;
    QVector<Span> sentences;
    qint64 durationMs() const { return static_cast<qint64>(levelsDb.size()) * frameMs; }
    // The sentence holding ms, or the one before it when ms lies in a pause; -1 before the first.
    int sentenceAt(qint64 ms) const;
};

// Turns a stream of sample blocks into the envelope, frame by frame, without keeping the sound.
class EnvelopeBuilder {
public:
    // expectedFrames: the sample frames to come, where the file's header tells them.
    EnvelopeBuilder(int sampleRate, int channels, int frameMs, qint64 expectedFrames = 0);
    // Interleaved samples, any number of whole sample frames.
    void add(const float* samples, qint64 sampleFrames);
    // The envelope, with the last, partial frame when there is one.
    QVector<float> finish();

private:
    void closeFrame();

    int channels_;
    qint64 samplesPerFrame_;
    qint64 inFrame_ = 0;
    double sumOfSquares_ = 0;
    QVector<float> levels_;
};

// The pauses' complement: the sentences of an envelope under the rules.
QVector<Span> findSentences(const QVector<float>& levelsDb, const PauseRules& rules);

// Decodes a sound file in blocks and builds its map; nothing when the file cannot be decoded or
// cancel was set meanwhile.
std::optional<SoundMap> analyseFile(const QString& path, const PauseRules& rules,
                                    const std::atomic<bool>& cancel);

} // namespace quillora
