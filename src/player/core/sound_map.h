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

    // Music between the speech (jingles, beds) is told from it by the level's dips: between
    // syllables speech falls by dipDb or more several times a second, where music holds its
    // level. A dip is shortestDipMs or more of frames dipDb under the loudest frames within
    // dipReachMs on both sides.
    double dipDb = 10.0;
    int dipReachMs = 150;
    int shortestDipMs = 20;
    // Sound with fewer dips a second than this, counted over musicWindowMs around each frame,
    // is music, where it lasts shortestMusicMs or longer; shorter stretches stay speech.
    double musicDipsPerSecond = 1.5;
    int musicWindowMs = 2000;
    int shortestMusicMs = 2000;
    // The sound is cut at pauses this long before it is sorted into speech and music, whatever
    // the pause that separates sentences: the music found stays when that pause is changed.
    int musicPauseMs = 150;
    // Music that would be more than this share of the sound is not music between speech: none
    // is found.
    double mostMusicShare = 0.5;
};

// The levels of a recording's own sound: its noise floor, its speech, and the threshold under
// which it is a pause.
struct LevelRange {
    double floorDb = 0;
    double speechDb = 0;
    double thresholdDb = 0;
};
LevelRange levelRangeOf(const QVector<float>& levelsDb, const PauseRules& rules);

// A stretch of the recording, in milliseconds from its start.
struct Span {
    qint64 startMs = 0;
    qint64 endMs = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// What the analysis finds in a recording: its loudness in frames, the music in it, and its
// sentences, the stretches of speech between the pauses.
struct SoundMap {
    int frameMs = 10;
    // One level per frame, in dBFS (RMS of the mixed-down channels).
    QVector<float> levelsDb;
    // Jingles and beds between the speech: never part of a sentence.
    QVector<Span> music;
    QVector<Span> sentences;
    // The shortest pause the sentences were told apart by; 0 where they were not found in the
    // levels but given (by hand, or by a transcript's lines).
    int shortestPauseMs = 0;

    // The map of an envelope: its music and its sentences under the rules.
    static SoundMap of(QVector<float> levelsDb, const PauseRules& rules);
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
    qint64 frameEnd() const;

    int channels_;
    qint64 sampleRate_;
    qint64 frameMs_;
    qint64 samplesSeen_ = 0;
    qint64 inFrame_ = 0;
    double sumOfSquares_ = 0;
    QVector<float> levels_;
};

// The stretches of an envelope that hold their level like music rather than dipping like speech.
QVector<Span> findMusic(const QVector<float>& levelsDb, const PauseRules& rules);

// The sentences of an envelope under the rules: its sound between the pauses, the music left out.
QVector<Span> findSentences(const QVector<float>& levelsDb, const QVector<Span>& music,
                            const PauseRules& rules);

// Decodes a sound file in blocks and builds its map; nothing when the file cannot be decoded or
// cancel was set meanwhile.
std::optional<SoundMap> analyseFile(const QString& path, const PauseRules& rules,
                                    const std::atomic<bool>& cancel);

} // namespace quillora
