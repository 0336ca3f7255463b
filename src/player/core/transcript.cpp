// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/transcript.h"

#include <algorithm>
#include <limits>

namespace quillora {

namespace {

// Stands in for an unknown end inside lookups, so an open last cue holds every time from its start
// on.
constexpr qint64 kOpenEnd = std::numeric_limits<qint64>::max();

} // namespace

// An untimed transcript keeps its cues in the given order with kUnknownEndMs times and an empty
// latestEndSoFar_, which cueAt never reads because cueAtOrBefore gives -1 for it.
Transcript::Transcript(QVector<Cue> cues, Timing timing) : cues_(std::move(cues)), timing_(timing) {
    if (timing_ == Timing::Untimed)
        return;
    std::stable_sort(cues_.begin(), cues_.end(),
                     [](const Cue& a, const Cue& b) { return a.startMs < b.startMs; });
    for (int i = 0; i < size(); ++i) {
        Cue& cue = cues_[i];
        if (cue.endMs != kUnknownEndMs && cue.endMs >= cue.startMs)
            continue;
        // Starts 0, 2000 and 5000 with ends unknown, 1500 and unknown get ends 2000, 5000 and
        // unknown: the sort makes the next cue the next start, and only the last cue can stay
        // open.
        cue.endMs = i + 1 < size() ? cues_[i + 1].startMs : kUnknownEndMs;
    }
    latestEndSoFar_.resize(cues_.size());
    qint64 latest = std::numeric_limits<qint64>::min();
    // With ends 2000, 5000 and open this holds 2000, 5000 and the largest qint64; the values never
    // fall, which lets cueAt stop walking back.
    for (int i = 0; i < size(); ++i) {
        latest = std::max(latest, effectiveEnd(i));
        latestEndSoFar_[i] = latest;
    }
}

Transcript Transcript::timed(QVector<Cue> cues) {
    return Transcript(std::move(cues), Timing::Timed);
}

Transcript Transcript::approximate(QVector<Cue> cues) {
    return Transcript(std::move(cues), Timing::Approximate);
}

Transcript Transcript::untimed(const QStringList& sentences) {
    QVector<Cue> cues;
    cues.reserve(sentences.size());
    for (const QString& sentence : sentences)
        cues.append(Cue{kUnknownEndMs, kUnknownEndMs, sentence, {}});
    return Transcript(std::move(cues), Timing::Untimed);
}

QStringList Transcript::texts() const {
    QStringList texts;
    texts.reserve(cues_.size());
    for (const Cue& cue : cues_)
        texts.append(cue.text);
    return texts;
}

void Transcript::setEndOfSound(qint64 durationMs) {
    // Acts only while the last end is open, so a later call does not move an end already given.
    if (!isTimed() || isEmpty() || cues_.last().endMs != kUnknownEndMs)
        return;
    cues_.last().endMs = std::max(cues_.last().startMs, durationMs);
    // The open end had made the last running latest the largest qint64; it is rebuilt from the cue
    // before, or from the end alone for a single cue.
    const qint64 before =
        size() > 1 ? latestEndSoFar_[size() - 2] : std::numeric_limits<qint64>::min();
    latestEndSoFar_.last() = std::max(before, cues_.last().endMs);
}

qint64 Transcript::effectiveEnd(int index) const {
    const qint64 end = cues_[index].endMs;
    return end == kUnknownEndMs ? kOpenEnd : end;
}

int Transcript::cueAtOrBefore(qint64 ms) const {
    if (!isTimed())
        return -1;
    // The first cue starting after ms, found by halving over the sorted starts; the one before it
    // is the last of any equal starts at or before ms.
    const auto after = std::upper_bound(cues_.begin(), cues_.end(), ms,
                                        [](qint64 at, const Cue& cue) { return at < cue.startMs; });
    return static_cast<int>(after - cues_.begin()) - 1;
}

int Transcript::cueAt(qint64 ms) const {
    // Cues A 0–10000 and B 2000–3000 at 5000: B ends too soon, A's running latest 10000 is past
    // 5000 and its own end holds, so A.
    for (int i = cueAtOrBefore(ms); i >= 0 && latestEndSoFar_[i] > ms; --i) {
        if (effectiveEnd(i) > ms)
            return i;
    }
    return -1;
}

int Transcript::nextCue(qint64 ms) const {
    if (!isTimed())
        return -1;
    const int next = cueAtOrBefore(ms) + 1;
    return next < size() ? next : -1;
}

int Transcript::previousCue(qint64 ms) const {
    return std::max(-1, cueAtOrBefore(ms) - 1);
}

QVector<Span> Transcript::spans() const {
    QVector<Span> spans;
    if (!isTimed())
        return spans;
    spans.reserve(cues_.size());
    for (const Cue& cue : cues_)
        spans.append(Span{cue.startMs, cue.endMs});
    return spans;
}

} // namespace quillora
