// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace quillora {

// Shown beside a transcript whose times were guessed from the pauses rather than read from a file.
inline const QString kApproximateMark = QStringLiteral("（大致对齐）");

// An end not given by the file: it becomes the next cue's start, or the sound's end for the last.
inline constexpr qint64 kUnknownEndMs = -1;

// One line of a transcript: the words said between two times.
struct Cue {
    qint64 startMs = 0;
    qint64 endMs = kUnknownEndMs;
    QString text;
    // Who speaks, where the file says it; empty otherwise.
    QString speaker;
    friend bool operator==(const Cue&, const Cue&) = default;
};

// The words of a recording, cue by cue, in the order of their starts.
class Transcript {
public:
    enum class Timing {
        // The times come from the file.
        Timed,
        // Only sentences, no times yet (a plain text or a web page).
        Untimed,
        // Sentences laid over the pauses found in the sound.
        Approximate,
    };

    Transcript() = default;
    // Cues in any order: sorted by start (equal starts keep their order); an unknown or impossible
    // end becomes the next cue's start.
    static Transcript timed(QVector<Cue> cues);
    static Transcript approximate(QVector<Cue> cues);
    static Transcript untimed(const QStringList& sentences);

    const QVector<Cue>& cues() const { return cues_; }
    int size() const { return static_cast<int>(cues_.size()); }
    bool isEmpty() const { return cues_.isEmpty(); }
    Timing timing() const { return timing_; }
    bool isTimed() const { return timing_ != Timing::Untimed; }
    bool isApproximate() const { return timing_ == Timing::Approximate; }
    QStringList texts() const;

    // The title and artist a lyrics file names, where it does.
    QString title;
    QString artist;

    // Gives the last cue an end once the sound's length is known, when the file left it open.
    void setEndOfSound(qint64 durationMs);

    // The cue whose time holds ms (the latest-starting one where cues overlap); -1 in a gap,
    // before the first cue, or for an untimed transcript.
    int cueAt(qint64 ms) const;
    // The last cue starting at or before ms, in the manner of the sentence steps; -1 before the
    // first cue.
    int cueAtOrBefore(qint64 ms) const;
    // The cue after / before the one at or before ms; -1 when there is none.
    int nextCue(qint64 ms) const;
    int previousCue(qint64 ms) const;

    // The cues as stretches of the sound, for the sentence steps and drills; the last one ends at
    // kUnknownEndMs while the file leaves its end open and the sound's length is not yet given.
    QVector<Span> spans() const;

private:
    Transcript(QVector<Cue> cues, Timing timing);
    qint64 effectiveEnd(int index) const;

    QVector<Cue> cues_;
    Timing timing_ = Timing::Timed;
    // For each cue, the latest end of it and every cue before it: lets a lookup in a gap stop at
    // once instead of walking back over every earlier cue.
    QVector<qint64> latestEndSoFar_;
};

} // namespace quillora
