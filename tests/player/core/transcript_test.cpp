// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript's cue lookups, and plain sentences laid over the pauses of a sound.
#include "player/core/sentence_alignment.h"
#include "player/core/sound_map.h"
#include "player/core/transcript.h"
#include "player/core/transcript_text.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

using namespace quillora;

namespace {

// A: 1.0-2.0 s, B: 2.5-4.0 s with C: 3.0-3.5 s said over it, D: from 6.0 s to the end of the sound.
Transcript overlappingCues() {
    return Transcript::timed({
        {6000, kUnknownEndMs, QStringLiteral("D"), {}},
        {1000, 2000, QStringLiteral("A"), {}},
        {3000, 3500, QStringLiteral("C"), {}},
        {2500, 4000, QStringLiteral("B"), {}},
    });
}

struct Lookup {
    qint64 ms;
    int at;
    int atOrBefore;
    int next;
    int previous;
};

TEST(TranscriptTest, FindsTheCueAtATimeAndItsNeighbours) {
    const Transcript transcript = overlappingCues();
    ASSERT_EQ(transcript.texts(), (QStringList{"A", "B", "C", "D"}));
    const Lookup lookups[] = {
        {0, -1, -1, 0, -1},       // before the first cue
        {1000, 0, 0, 1, -1},      // at a cue's start
        {1999, 0, 0, 1, -1},      // at its last millisecond
        {2000, -1, 0, 1, -1},     // its end is outside it
        {2200, -1, 0, 1, -1},     // in a gap
        {3200, 2, 2, 3, 1},       // two cues at once: the later start
        {3700, 1, 2, 3, 1},       // the inner cue ended, the outer one goes on
        {5000, -1, 2, 3, 1},      // in the gap after both
        {9'000'000, 3, 3, -1, 2}, // the last cue runs to the end of the sound
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.ms);
        EXPECT_EQ(transcript.cueAt(lookup.ms), lookup.at);
        EXPECT_EQ(transcript.cueAtOrBefore(lookup.ms), lookup.atOrBefore);
        EXPECT_EQ(transcript.nextCue(lookup.ms), lookup.next);
        EXPECT_EQ(transcript.previousCue(lookup.ms), lookup.previous);
    }
}

TEST(TranscriptTest, EndsLeftOpenBecomeTheNextStartOrTheSoundsEnd) {
    Transcript transcript = Transcript::timed({
        {0, kUnknownEndMs, QStringLiteral("open"), {}},
        {1000, 500, QStringLiteral("ends before it starts"), {}},
        {3000, kUnknownEndMs, QStringLiteral("last"), {}},
    });
    EXPECT_EQ(transcript.spans(), (QVector<Span>{{0, 1000}, {1000, 3000}, {3000, kUnknownEndMs}}));
    EXPECT_EQ(transcript.cueAt(50'000), 2);

    transcript.setEndOfSound(8000);
    EXPECT_EQ(transcript.cues().last().endMs, 8000);
    EXPECT_EQ(transcript.cueAt(7999), 2);
    EXPECT_EQ(transcript.cueAt(8000), -1);
    // A file's own end is kept.
    transcript.setEndOfSound(9000);
    EXPECT_EQ(transcript.cues().last().endMs, 8000);
}

TEST(TranscriptTest, AnUntimedTranscriptHasTextButNoPlaceInTheSound) {
    const Transcript transcript =
        Transcript::untimed({QStringLiteral("One."), QStringLiteral("Two.")});
    EXPECT_FALSE(transcript.isTimed());
    EXPECT_EQ(transcript.texts(), (QStringList{"One.", "Two."}));
    EXPECT_EQ(transcript.cueAt(0), -1);
    EXPECT_EQ(transcript.nextCue(0), -1);
    EXPECT_TRUE(transcript.spans().isEmpty());
}

// --- laying sentences over the pauses ---------------------------------------------------------

struct Alignment {
    const char* name;
    QStringList sentences;
    QVector<Span> stretches;
    QVector<Span> expected;
};

// A sentence of n letters.
QString letters(int n) {
    return QString(n, u'a') + u'.';
}

TEST(SentenceAlignmentTest, LaysSentencesOverTheStretchesBetweenPauses) {
    const QVector<Span> four{{0, 1000}, {1500, 2500}, {3000, 4000}, {5000, 6000}};
    const Alignment cases[] = {
        {"one sentence per stretch", {letters(5), letters(50), letters(5), letters(5)}, four, four},
        {"fewer sentences of equal length: two stretches each",
         {letters(20), letters(20)},
         four,
         {{0, 2500}, {3000, 6000}}},
        {"fewer sentences: the long one takes three stretches",
         {letters(30), letters(10)},
         four,
         {{0, 4000}, {5000, 6000}}},
        {"more sentences: one stretch shared by length",
         {letters(30), letters(10)},
         {{0, 1000}},
         {{0, 750}, {750, 1000}}},
        {"more sentences: the boundary kept where the text is half said",
         {letters(4), letters(4), letters(8)},
         {{0, 1000}, {2000, 3000}},
         {{0, 500}, {500, 1000}, {2000, 3000}}},
    };
    for (const Alignment& alignment : cases) {
        SCOPED_TRACE(alignment.name);
        const Transcript transcript = alignToSentences(alignment.sentences, alignment.stretches);
        EXPECT_TRUE(transcript.isApproximate());
        EXPECT_EQ(transcript.texts(), alignment.sentences);
        EXPECT_EQ(transcript.spans(), alignment.expected);
    }
}

TEST(SentenceAlignmentTest, EveryStretchIsUsedInOrderWhateverTheCounts) {
    QVector<Span> stretches;
    for (int i = 0; i < 40; ++i)
        stretches.append(Span{i * 1000, i * 1000 + 300 + (i * 37) % 600});
    for (int count : {1, 7, 39, 40, 41, 95}) {
        SCOPED_TRACE(count);
        QStringList sentences;
        for (int i = 0; i < count; ++i)
            sentences.append(letters(3 + (i * 13) % 40));
        const QVector<Span> spans = alignToSentences(sentences, stretches).spans();
        ASSERT_EQ(spans.size(), count);
        EXPECT_EQ(spans.first().startMs, stretches.first().startMs);
        EXPECT_EQ(spans.last().endMs, stretches.last().endMs);
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(spans[i].startMs, spans[i].endMs);
            if (i > 0) {
                EXPECT_LE(spans[i - 1].endMs, spans[i].startMs);
            }
        }
        // Every stretch's start begins a sentence when there are at least as many sentences.
        if (count >= stretches.size()) {
            for (const Span& stretch : stretches)
                EXPECT_TRUE(std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
                    return span.startMs == stretch.startMs;
                }));
        }
    }
}

TEST(SentenceAlignmentTest, WithoutStretchesTheSentencesStayUntimed) {
    const Transcript untimed = alignToSentences({QStringLiteral("One.")}, {});
    EXPECT_FALSE(untimed.isTimed());
    EXPECT_EQ(untimed.texts(), QStringList{"One."});
    EXPECT_TRUE(alignToSentences({}, {{0, 1000}}).isEmpty());
}

// --- on spoken English ------------------------------------------------------------------------

struct Spoken {
    QString sentence;
    double gapAfterSeconds;
};

struct SpokenRecording {
    QString path;
    // Where each sentence's sound begins and ends, in ms.
    QVector<Span> truth;
};

std::vector<short> speak(const QString& sentence, const QString& wavPath, int& rate) {
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"),
                                               QStringLiteral("-w"), wavPath, sentence});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        return {};
    SF_INFO info{};
    SNDFILE* file = sf_open(wavPath.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    // Without the silence espeak-ng puts before and after the words, so that the gaps between
    // the sentences are the ones chosen.
    const auto loud = [](short sample) { return std::abs(sample) > 300; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    return first < last ? std::vector<short>(first, last) : std::vector<short>{};
}

// Sentences said one by one (espeak-ng), with chosen silences between them, as one WAV file.
SpokenRecording sayInTurn(const QString& folder, const QVector<Spoken>& sentences) {
    SpokenRecording recording{folder + QStringLiteral("/spoken.wav"), {}};
    std::vector<short> all;
    int rate = 22050;
    for (int i = 0; i < sentences.size(); ++i) {
        const std::vector<short> said =
            speak(sentences[i].sentence, folder + QStringLiteral("/part%1.wav").arg(i), rate);
        if (said.empty())
            return {};
        const qint64 startMs = static_cast<qint64>(all.size()) * 1000 / rate;
        all.insert(all.end(), said.begin(), said.end());
        recording.truth.append(Span{startMs, static_cast<qint64>(all.size()) * 1000 / rate});
        all.resize(all.size() + static_cast<std::size_t>(sentences[i].gapAfterSeconds * rate));
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(recording.path.toLocal8Bit().constData(), SFM_WRITE, &info);
    sf_writef_short(file, all.data(), static_cast<sf_count_t>(all.size()));
    sf_close(file);
    return recording;
}

TEST(SentenceAlignmentTest, APlainTextFollowsSpokenEnglish) {
    QTemporaryDir folder;
    // The third and fourth sentences are said almost without a pause: the pause finding takes
    // them for one, and the text has to share that stretch out.
    const QVector<Spoken> spoken{
        {QStringLiteral("Good morning, and welcome to the programme."), 1.0},
        {QStringLiteral("Today we talk about trains."), 1.0},
        {QStringLiteral("They are fast."), 0.05},
        {QStringLiteral("But tickets cost a lot of money in most countries."), 1.0},
        {QStringLiteral("Thank you for listening."), 1.0},
    };
    const SpokenRecording recording = sayInTurn(folder.path(), spoken);
    ASSERT_FALSE(recording.truth.isEmpty()) << "espeak-ng could not speak";
    std::atomic<bool> cancel{false};
    const auto map = analyseFile(recording.path, PauseRules{}, cancel);
    ASSERT_TRUE(map);
    ASSERT_LT(map->sentences.size(), spoken.size()) << "the pauses found split the joined pair";

    QString text;
    for (const Spoken& sentence : spoken)
        text += sentence.sentence + u' ';
    Transcript transcript = alignToSentences(splitSentences(text), map->sentences);
    ASSERT_EQ(transcript.size(), spoken.size());
    for (int i = 0; i < spoken.size(); ++i) {
        SCOPED_TRACE(spoken[i].sentence.toStdString());
        const Span& truth = recording.truth[i];
        EXPECT_EQ(transcript.cueAt((truth.startMs + truth.endMs) / 2), i);
        EXPECT_LE(std::abs(transcript.cues()[i].startMs - truth.startMs), 400);
    }
}

} // namespace
