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

// A run of frames, [from, to).
struct FrameRun {
    qint64 from = 0;
    qint64 to = 0;
    qint64 length() const { return to - from; }
};

// The runs of sound between quiet stretches of shortestQuiet frames or more; quieter stretches
// stay inside the run around them.
template <typename Quiet>
QVector<FrameRun> soundRuns(qint64 frames, qint64 shortestQuiet, Quiet quiet) {
    QVector<FrameRun> runs;
    qint64 start = -1;
    qint64 quietSince = -1;
    for (qint64 frame = 0; frame < frames; ++frame) {
        if (!quiet(frame)) {
            if (start < 0)
                start = frame;
            quietSince = -1;
            continue;
        }
        if (quietSince < 0)
            quietSince = frame;
        if (start >= 0 && frame - quietSince + 1 == shortestQuiet) {
            runs.push_back({start, quietSince});
            start = -1;
        }
    }
    if (start >= 0)
        runs.push_back({start, quietSince >= 0 ? quietSince : frames});
    return runs;
}

qint64 framesOf(int ms, const PauseRules& rules) {
    return std::max(1, ms / rules.frameMs);
}

// Where a dip begins: the first of shortestDipMs or more of frames that lie dipDb or more under
// the loudest frames within reach on both sides. A beat's single quiet frame is no dip.
std::vector<bool> dipStarts(const QVector<float>& levelsDb, const PauseRules& rules) {
    const auto frames = static_cast<qint64>(levelsDb.size());
    const qint64 reach = framesOf(rules.dipReachMs, rules);
    const qint64 shortest = framesOf(rules.shortestDipMs, rules);
    std::vector<bool> starts(static_cast<std::size_t>(frames), false);
    qint64 dipSince = -1;
    for (qint64 frame = 0; frame <= frames; ++frame) {
        bool dip = false;
        if (frame < frames) {
            const auto before = levelsDb.begin() + std::max<qint64>(0, frame - reach);
            const auto after = levelsDb.begin() + std::min(frames, frame + reach + 1);
            const auto at = levelsDb.begin() + frame;
            const float sides =
                std::min(*std::max_element(before, at + 1), *std::max_element(at, after));
            dip = sides - *at >= rules.dipDb;
        }
        if (dip && dipSince < 0)
            dipSince = frame;
        if (dip || dipSince < 0)
            continue;
        if (frame - dipSince >= shortest)
            starts[static_cast<std::size_t>(dipSince)] = true;
        dipSince = -1;
    }
    return starts;
}

// The music within one stretch of sound: its runs of frames whose window holds few dips, long
// enough. A run that comes within half a window of the stretch's edge goes to that edge, where
// the window is cut short by the pause.
void addMusicOf(const FrameRun& stretch, const std::vector<int>& dipsBefore,
                const PauseRules& rules, QVector<Span>& music) {
    const qint64 halfWindow = framesOf(rules.musicWindowMs, rules) / 2;
    const qint64 shortest = framesOf(rules.shortestMusicMs, rules);
    const auto musicLike = [&](qint64 frame) {
        const qint64 from = std::max(stretch.from, frame - halfWindow);
        const qint64 to = std::min(stretch.to, frame + halfWindow);
        const auto dips = static_cast<double>(dipsBefore[static_cast<std::size_t>(to)] -
                                              dipsBefore[static_cast<std::size_t>(from)]);
        const double seconds = static_cast<double>((to - from) * rules.frameMs) / 1000.0;
        return dips < rules.musicDipsPerSecond * seconds;
    };
    qint64 runStart = -1;
    for (qint64 frame = stretch.from; frame <= stretch.to; ++frame) {
        const bool like = frame < stretch.to && musicLike(frame);
        if (like && runStart < 0)
            runStart = frame;
        if (like || runStart < 0)
            continue;
        if (frame - runStart >= shortest) {
            const qint64 from = runStart - stretch.from <= halfWindow ? stretch.from : runStart;
            const qint64 to = stretch.to - frame <= halfWindow ? stretch.to : frame;
            music.push_back({from * rules.frameMs, to * rules.frameMs});
        }
        runStart = -1;
    }
}
} // namespace

LevelRange levelRangeOf(const QVector<float>& levelsDb, const PauseRules& rules) {
    const LevelHistogram histogram(levelsDb, rules.silenceDb);
    LevelRange range;
    range.floorDb = histogram.quantile(rules.floorQuantile);
    range.speechDb = histogram.quantile(rules.speechQuantile);
    range.thresholdDb =
        range.floorDb +
        std::max(rules.minimumMarginDb, rules.thresholdShare * (range.speechDb - range.floorDb));
    return range;
}

SoundMap SoundMap::of(QVector<float> levelsDb, const PauseRules& rules) {
    SoundMap map;
    map.frameMs = rules.frameMs;
    map.levelsDb = std::move(levelsDb);
    map.music = findMusic(map.levelsDb, rules);
    map.sentences = findSentences(map.levelsDb, map.music, rules);
    map.shortestPauseMs = rules.shortestPauseMs;
    return map;
}

int SoundMap::sentenceAt(qint64 ms) const {
    int found = -1;
    for (int i = 0; i < sentences.size() && sentences[i].startMs <= ms; ++i)
        found = i;
    return found;
}

EnvelopeBuilder::EnvelopeBuilder(int sampleRate, int channels, int frameMs, qint64 expectedFrames)
    : channels_(std::max(1, channels)), sampleRate_(std::max(1, sampleRate)), frameMs_(frameMs) {
    // Known lengths are reserved at once, so that the envelope never grows to twice its size.
    if (expectedFrames > 0)
        levels_.reserve(expectedFrames * 1000 / (sampleRate_ * frameMs_) + 1);
}

// Where the frame under way ends, in sample frames from the start. A frame's length need not be
// a whole number of samples (10 ms at 22 050 Hz are 220.5): each ends at its own time, so that
// the envelope never drifts from the sound.
qint64 EnvelopeBuilder::frameEnd() const {
    const auto next = static_cast<qint64>(levels_.size()) + 1;
    return std::max(samplesSeen_ + 1, next * sampleRate_ * frameMs_ / 1000);
}

void EnvelopeBuilder::add(const float* samples, qint64 sampleFrames) {
    const float share = 1.0F / static_cast<float>(channels_);
    qint64 frame = 0;
    while (frame < sampleFrames) {
        // Whole stretches up to the end of the envelope frame, summed in single precision: a
        // frame holds a few hundred samples.
        const qint64 end = frameEnd();
        const qint64 take = std::min(sampleFrames - frame, end - samplesSeen_);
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
        samplesSeen_ += take;
        frame += take;
        if (samplesSeen_ == end)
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

QVector<Span> findMusic(const QVector<float>& levelsDb, const PauseRules& rules) {
    QVector<Span> music;
    if (levelsDb.isEmpty())
        return music;
    const double threshold = levelRangeOf(levelsDb, rules).thresholdDb;
    const std::vector<bool> starts = dipStarts(levelsDb, rules);
    std::vector<int> dipsBefore(starts.size() + 1, 0);
    for (std::size_t frame = 0; frame < starts.size(); ++frame)
        dipsBefore[frame + 1] = dipsBefore[frame] + (starts[frame] ? 1 : 0);
    const auto stretches = soundRuns(levelsDb.size(), framesOf(rules.musicPauseMs, rules),
                                     [&](qint64 frame) { return levelsDb[frame] < threshold; });
    qint64 soundMs = 0;
    for (const FrameRun& stretch : stretches) {
        soundMs += stretch.length() * rules.frameMs;
        if (stretch.length() >= framesOf(rules.shortestMusicMs, rules))
            addMusicOf(stretch, dipsBefore, rules, music);
    }
    // Music is what lies between the speech. Where it would be most of the sound, the recording
    // is a song, or speech that does not dip as the rules expect (a dull or echoing room): it
    // keeps all its sentences rather than lose them.
    qint64 musicMs = 0;
    for (const Span& span : music)
        musicMs += span.endMs - span.startMs;
    if (static_cast<double>(musicMs) > rules.mostMusicShare * static_cast<double>(soundMs))
        music.clear();
    return music;
}

QVector<Span> findSentences(const QVector<float>& levelsDb, const QVector<Span>& music,
                            const PauseRules& rules) {
    QVector<Span> sentences;
    if (levelsDb.isEmpty())
        return sentences;
    const double threshold = levelRangeOf(levelsDb, rules).thresholdDb;
    const auto frames = static_cast<qint64>(levelsDb.size());
    // Music is passed over as a pause is.
    std::vector<bool> inMusic(static_cast<std::size_t>(frames), false);
    for (const Span& span : music)
        for (qint64 frame = span.startMs / rules.frameMs;
             frame < std::min(frames, span.endMs / rules.frameMs); ++frame)
            inMusic[static_cast<std::size_t>(frame)] = true;
    const auto runs = soundRuns(frames, framesOf(rules.shortestPauseMs, rules), [&](qint64 frame) {
        return levelsDb[frame] < threshold || inMusic[static_cast<std::size_t>(frame)];
    });
    for (const FrameRun& run : runs)
        sentences.push_back({run.from * rules.frameMs, run.to * rules.frameMs});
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
    return SoundMap::of(envelope.finish(), rules);
}

} // namespace quillora
