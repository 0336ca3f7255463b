// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/sentence_alignment.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

// How long a sentence is to say, roughly: its letters and digits.
double spokenLength(const QString& sentence) {
    const auto letters = std::count_if(sentence.begin(), sentence.end(),
                                       [](QChar c) { return c.isLetterOrNumber(); });
    return static_cast<double>(std::max<qsizetype>(1, letters));
}

// The share of the whole reached after each of the first weights.size() - 1 parts: the places of
// the boundaries between the parts, from 0 to 1.
QVector<double> boundaryShares(const QVector<double>& weights) {
    double total = 0;
    for (double weight : weights)
        total += weight;
    QVector<double> shares;
    double sum = 0;
    for (qsizetype i = 0; i + 1 < weights.size(); ++i) {
        sum += weights[i];
        shares.append(sum / total);
    }
    return shares;
}

// For each of the fewer boundaries, one of the more boundaries, in order and each used once, so
// that the sum of the distances between the places of the pairs is smallest.
QVector<qsizetype> matchInOrder(const QVector<double>& fewer, const QVector<double>& more) {
    const qsizetype count = fewer.size();
    if (count == 0)
        return {};
    // Boundary k can only take one of more[k .. k + slack] and leave room for the others.
    const qsizetype slack = more.size() - count;
    QVector<double> previous(slack + 1);
    QVector<double> current(slack + 1);
    QVector<QVector<qsizetype>> cameFrom(count, QVector<qsizetype>(slack + 1, 0));
    for (qsizetype d = 0; d <= slack; ++d)
        current[d] = std::abs(fewer[0] - more[d]);
    for (qsizetype k = 1; k < count; ++k) {
        std::swap(previous, current);
        qsizetype best = 0;
        for (qsizetype d = 0; d <= slack; ++d) {
            if (previous[d] < previous[best])
                best = d;
            current[d] = previous[best] + std::abs(fewer[k] - more[k + d]);
            cameFrom[k][d] = best;
        }
    }
    QVector<qsizetype> chosen(count);
    qsizetype d = std::min_element(current.begin(), current.end()) - current.begin();
    for (qsizetype k = count - 1; k >= 0; --k) {
        chosen[k] = k + d;
        d = cameFrom[k][d];
    }
    return chosen;
}

// Boundary indices (1-based between parts) as the first part of each group, with 0 and the end.
QVector<qsizetype> groupStarts(const QVector<qsizetype>& chosen, qsizetype parts) {
    QVector<qsizetype> starts{0};
    for (qsizetype boundary : chosen)
        starts.append(boundary + 1);
    starts.append(parts);
    return starts;
}

// Fewer sentences than stretches: each sentence takes one stretch or several in a row.
QVector<Cue> mergeStretches(const QStringList& sentences, const QVector<Span>& stretches,
                            const QVector<double>& textShares,
                            const QVector<double>& speechShares) {
    const QVector<qsizetype> starts =
        groupStarts(matchInOrder(textShares, speechShares), stretches.size());
    QVector<Cue> cues;
    for (qsizetype i = 0; i < sentences.size(); ++i)
        cues.append(Cue{
            stretches[starts[i]].startMs, stretches[starts[i + 1] - 1].endMs, sentences[i], {}});
    return cues;
}

// More sentences than stretches: each stretch holds one sentence or several, shared out by
// their lengths.
QVector<Cue> splitStretches(const QStringList& sentences, const QVector<double>& weights,
                            const QVector<Span>& stretches, const QVector<double>& textShares,
                            const QVector<double>& speechShares) {
    const QVector<qsizetype> starts =
        groupStarts(matchInOrder(speechShares, textShares), sentences.size());
    QVector<Cue> cues;
    for (qsizetype j = 0; j < stretches.size(); ++j) {
        const Span& stretch = stretches[j];
        double total = 0;
        for (qsizetype i = starts[j]; i < starts[j + 1]; ++i)
            total += weights[i];
        double before = 0;
        for (qsizetype i = starts[j]; i < starts[j + 1]; ++i) {
            const auto at = [&](double share) {
                return stretch.startMs +
                       std::llround(static_cast<double>(stretch.endMs - stretch.startMs) * share);
            };
            const qint64 start = at(before / total);
            before += weights[i];
            const qint64 end = i + 1 == starts[j + 1] ? stretch.endMs : at(before / total);
            cues.append(Cue{start, end, sentences[i], {}});
        }
    }
    return cues;
}

} // namespace

Transcript alignToSentences(const QStringList& sentences, const QVector<Span>& soundSentences) {
    if (soundSentences.isEmpty() || sentences.isEmpty())
        return sentences.isEmpty() ? Transcript::approximate({}) : Transcript::untimed(sentences);
    QVector<double> weights;
    for (const QString& sentence : sentences)
        weights.append(spokenLength(sentence));
    QVector<double> durations;
    for (const Span& stretch : soundSentences)
        durations.append(static_cast<double>(std::max<qint64>(1, stretch.endMs - stretch.startMs)));
    const QVector<double> textShares = boundaryShares(weights);
    const QVector<double> speechShares = boundaryShares(durations);
    if (sentences.size() <= soundSentences.size())
        return Transcript::approximate(
            mergeStretches(sentences, soundSentences, textShares, speechShares));
    return Transcript::approximate(
        splitStretches(sentences, weights, soundSentences, textShares, speechShares));
}

} // namespace quillora
