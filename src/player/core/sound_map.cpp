// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/sound_map.h"

#include "platform/decoded_sound.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillora {

namespace {
// Sample frames decoded at a time: a few hundred kilobytes, whatever the recording's length.
constexpr qint64 kBlockFrames = 16384;

// The levels' quantiles come from a histogram of tenth-decibel steps: an hour's envelope is
// counted, not copied and sorted.
constexpr double kStepsPerDb = 10.0;

class LevelHistogram {
public:
    LevelHistogram(const QVector<float>& levelsDb, double silenceDb)
        : silenceDb_(silenceDb), counts_(static_cast<std::size_t>(-silenceDb * kStepsPerDb) + 1, 0),
          total_(levelsDb.size()) {
        for (const float level : levelsDb)
            ++counts_[stepOf(level)];
    }
    double quantile(double share) const {
        const auto wanted = static_cast<qint64>(share * static_cast<double>(total_ - 1));
        qint64 seen = 0;
        for (std::size_t step = 0; step < counts_.size(); ++step) {
            seen += counts_[step];
            if (seen > wanted)
                return silenceDb_ + static_cast<double>(step) / kStepsPerDb;
        }
        return 0;
    }

private:
    std::size_t stepOf(float level) const {
        const double clamped = std::clamp(static_cast<double>(level), silenceDb_, 0.0);
        return static_cast<std::size_t>((clamped - silenceDb_) * kStepsPerDb);
    }
    double silenceDb_;
    std::vector<qint64> counts_;
    qint64 total_;
};

double thresholdOf(const QVector<float>& levelsDb, const PauseRules& rules) {
    const LevelHistogram histogram(levelsDb, rules.silenceDb);
    const double floor = histogram.quantile(rules.floorQuantile);
    const double speech = histogram.quantile(rules.speechQuantile);
    return floor + std::max(rules.minimumMarginDb, rules.thresholdShare * (speech - floor));
}
} // namespace

int SoundMap::sentenceAt(qint64 ms) const {
    int found = -1;
    for (int i = 0; i < sentences.size() && sentences[i].startMs <= ms; ++i)
        found = i;
    return found;
}

EnvelopeBuilder::EnvelopeBuilder(int sampleRate, int channels, int frameMs, qint64 expectedFrames)
    : channels_(std::max(1, channels)),
      samplesPerFrame_(std::max<qint64>(1, static_cast<qint64>(sampleRate) * frameMs / 1000)) {
    // Known lengths are reserved at once, so that the envelope never grows to twice its size.
    if (expectedFrames > 0)
        levels_.reserve(expectedFrames / samplesPerFrame_ + 1);
}

void EnvelopeBuilder::add(const float* samples, qint64 sampleFrames) {
    const float share = 1.0F / static_cast<float>(channels_);
    qint64 frame = 0;
    while (frame < sampleFrames) {
        // Whole stretches up to the end of the envelope frame, summed in single precision: a
        // frame holds a few hundred samples.
        const qint64 take = std::min(sampleFrames - frame, samplesPerFrame_ - inFrame_);
        float sum = 0;
        const float* at = samples + frame * channels_;
        for (qint64 i = 0; i < take; ++i, at += channels_) {
            float mixed = 0;
            for (int channel = 0; channel < channels_; ++channel)
                mixed += at[channel];
            mixed *= share;
            sum += mixed * mixed;
        }
        sumOfSquares_ += sum;
        inFrame_ += take;
        frame += take;
        if (inFrame_ == samplesPerFrame_)
            closeFrame();
    }
}

void EnvelopeBuilder::closeFrame() {
    const double meanSquare = sumOfSquares_ / static_cast<double>(std::max<qint64>(1, inFrame_));
    levels_.push_back(static_cast<float>(10.0 * std::log10(std::max(meanSquare, 1e-12))));
    sumOfSquares_ = 0;
    inFrame_ = 0;
}

QVector<float> EnvelopeBuilder::finish() {
    if (inFrame_ > 0)
        closeFrame();
    return std::move(levels_);
}

QVector<Span> findSentences(const QVector<float>& levelsDb, const PauseRules& rules) {
    QVector<Span> sentences;
    if (levelsDb.isEmpty())
        return sentences;
    const double threshold = thresholdOf(levelsDb, rules);
    const qint64 shortestPause = std::max(1, rules.shortestPauseMs / rules.frameMs);
    const auto frames = static_cast<qint64>(levelsDb.size());
    qint64 sentenceStart = -1;
    qint64 quietSince = -1;
    for (qint64 frame = 0; frame < frames; ++frame) {
        const bool quiet = levelsDb[frame] < threshold;
        if (!quiet) {
            if (sentenceStart < 0)
                sentenceStart = frame;
            quietSince = -1;
            continue;
        }
        if (quietSince < 0)
            quietSince = frame;
        if (sentenceStart >= 0 && frame - quietSince + 1 == shortestPause) {
            sentences.push_back({sentenceStart * rules.frameMs, quietSince * rules.frameMs});
            sentenceStart = -1;
        }
    }
    if (sentenceStart >= 0)
        sentences.push_back({sentenceStart * rules.frameMs,
                             (quietSince >= 0 ? quietSince : frames) * rules.frameMs});
    return sentences;
}

std::optional<SoundMap> analyseFile(const QString& path, const PauseRules& rules,
                                    const std::atomic<bool>& cancel) {
    const std::unique_ptr<DecodedSound> sound = openDecodedSound(path);
    if (!sound)
        return std::nullopt;
    EnvelopeBuilder envelope(sound->sampleRate(), sound->channels(), rules.frameMs,
                             sound->expectedFrames());
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames * sound->channels()));
    qint64 read = 0;
    while ((read = sound->read(block.data(), kBlockFrames)) > 0) {
        if (cancel)
            return std::nullopt;
        envelope.add(block.data(), read);
    }
    SoundMap map;
    map.frameMs = rules.frameMs;
    map.levelsDb = envelope.finish();
    map.sentences = findSentences(map.levelsDb, rules);
    return map;
}

} // namespace quillora
