// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/sentence_finder.h"
#include "player/core/sound_map.h"
#include "support/spoken_programme.h"
#include "support/wait.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <sndfile.h>

using namespace quillora;

namespace {

// A speech-like recording: tone bursts (syllables of varying loudness) over steady noise,
// separated by gaps of known length. Written in blocks, never held whole.
struct Burst {
    // The length of the tone, and the length of the noise-only stretch after it.
    double seconds;
    double gapAfter;
};

struct Recording {
    // One onset per burst, in milliseconds rounded from the seconds written so far.
    QVector<qint64> onsetsMs;
};

// Writes a mono 16-bit WAV: a lead of noise alone, then each burst with its gap; the onsets
// returned are the times the tests compare against.
Recording writeBursts(const QString& path, const QVector<Burst>& bursts, int rate = 16000,
                      double noiseLevel = 0.01, double leadSeconds = 0.5) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    Recording recording;
    // A fixed seed gives the same noise on every run, so the results do not change from run to
    // run.
    std::mt19937 random(7);
    // A normal distribution needs a positive spread, so a noise level of 0 becomes 1e-9: silence
    // in all but name.
    std::normal_distribution<float> noise(0.0F, static_cast<float>(std::max(noiseLevel, 1e-9)));
    std::vector<float> block;
    // Each call writes one piece through a reused buffer, so memory holds only the longest piece,
    // never the whole recording.
    const auto write = [&](double seconds, double frequency, double amplitude) {
        // The sample count is truncated: 0.25 s at 16000 Hz gives 4000 samples.
        const auto samples = static_cast<qint64>(seconds * rate);
        block.resize(static_cast<std::size_t>(samples));
        for (qint64 i = 0; i < samples; ++i) {
            // A syllable rhythm: the loudness swells and falls four times a second.
            const double swell =
                0.6 + 0.4 * std::sin(2 * std::numbers::pi * 4 * static_cast<double>(i) / rate);
            const double tone =
                amplitude * swell *
                std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
            // A frequency of 0 makes the tone 0 as well, so the lead and the gaps are noise alone.
            block[static_cast<std::size_t>(i)] = static_cast<float>(tone) + noise(random);
        }
        sf_writef_float(file, block.data(), samples);
    };
    // Tracks the time in seconds from which the onsets are rounded.
    double at = leadSeconds;
    write(leadSeconds, 0, 0);
    for (int i = 0; i < bursts.size(); ++i) {
        recording.onsetsMs << std::llround(at * 1000);
        // The pitch cycles through 220, 260, 300, 340 and 380 Hz, and the loudness through 0.3,
        // 0.4 and 0.5, so the bursts differ in both.
        write(bursts[i].seconds, 220 + 40 * (i % 5), 0.3 + 0.1 * (i % 3));
        write(bursts[i].gapAfter, 0, 0);
        at += bursts[i].seconds + bursts[i].gapAfter;
    }
    sf_close(file);
    return recording;
}

std::optional<SoundMap> analyse(const QString& path) {
    // The cancel flag is never set, so the analysis always runs to the end.
    std::atomic<bool> cancel{false};
    return analyseFile(path, PauseRules{}, cancel);
}

// The finder's answers as they come.
std::shared_ptr<QVector<std::pair<QString, SoundMap>>> answers(SentenceFinder& finder) {
    // Shared so that the lambda's copy keeps the list alive after this function returns, and the
    // test reads what the signal appended.
    auto found = std::make_shared<QVector<std::pair<QString, SoundMap>>>();
    QObject::connect(&finder, &SentenceFinder::found,
                     [found](const QString& path, const SoundMap& map) {
                         found->push_back({path, map});
                     });
    return found;
}

// The recording made AAC in an M4A, as phones and podcast sites give them, by the ffmpeg tool.
QString encodeAac(const QString& wav) {
    // Copies the path first, because replace would otherwise change it in place; "lesson.wav"
    // becomes "lesson.m4a".
    const QString m4a = QString(wav).replace(QStringLiteral(".wav"), QStringLiteral(".m4a"));
    QProcess ffmpeg;
    // -y overwrites any earlier output, -nostdin keeps ffmpeg from waiting on input, and the audio
    // is AAC at 64 kbit/s.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-i", wav,
                                            "-c:a", "aac", "-b:a", "64k", m4a});
    EXPECT_TRUE(ffmpeg.waitForFinished(120000)) << "ffmpeg (scripts/install-deps.sh) did not run";
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return m4a;
}

long peakResidentKiB() {
    // VmHWM in /proc/self/status is the process's peak resident memory in kB, so this works only
    // on Linux; -1 means it could not be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

} // namespace

TEST(SoundMap, SentencesStartAtTheBurstsAndOnlyPausesOfAtLeast300MsSplitThem) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bursts.wav");
    // 250 ms is a breath inside a sentence; 300 ms and more end it.
    const Recording recording =
        writeBursts(path, {{1.5, 0.6}, {2.0, 0.25}, {1.0, 0.35}, {0.8, 1.2}, {2.5, 0.5}});
    const auto map = analyse(path);
    ASSERT_TRUE(map);
    const QVector<qint64> expectedStarts{recording.onsetsMs[0], recording.onsetsMs[1],
                                         recording.onsetsMs[3], recording.onsetsMs[4]};
    ASSERT_EQ(map->sentences.size(), expectedStarts.size());
    for (int i = 0; i < expectedStarts.size(); ++i)
        EXPECT_LE(std::llabs(map->sentences[i].startMs - (expectedStarts[i])), 30)
            << map->sentences[i].startMs << "sentence " << i;
    // The second sentence runs over the short breath to the end of the third burst.
    EXPECT_LE(std::llabs(map->sentences[1].endMs - (recording.onsetsMs[2] + 1000)), 30)
        << map->sentences[1].endMs;
    // 0.5 s of lead, 7.8 s of bursts and 2.9 s of gaps make 11.2 s.
    EXPECT_LE(std::llabs(map->durationMs() - (11200)), 20) << map->durationMs();
}

TEST(SoundMap, TheThresholdFollowsTheNoiseFloor) {
    const struct {
        double noise;
        double lead;
    } cases[] = {{0.0, 0.5}, {0.003, 0.5}, {0.03, 0.5}, {0.03, 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noise);
        QTemporaryDir folder;
        const QString path = folder.filePath("noisy.wav");
        const Recording recording =
            writeBursts(path, {{1.0, 0.5}, {1.2, 0.4}, {0.9, 0.8}}, 16000, c.noise, c.lead);
        const auto map = analyse(path);
        ASSERT_TRUE(map);
        ASSERT_EQ(map->sentences.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::llabs(map->sentences[i].startMs - (recording.onsetsMs[i])), 30)
                << map->sentences[i].startMs;
    }
}

TEST(SoundMap, SentenceAtGivesTheSentenceOrTheOneBeforeThePause) {
    SoundMap map;
    map.sentences = {{100, 900}, {1300, 2000}};
    const struct {
        qint64 at;
        int sentence;
    } cases[] = {{0, -1}, {100, 0}, {950, 0}, {1300, 1}, {5000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(map.sentenceAt(c.at), c.sentence) << c.at;
}

TEST(SoundMap, FramesKeepToTheSoundsTimeAtRatesWhoseFrameIsNoWholeNumberOfSamples) {
    // 10 ms are 220.5 samples at 22 050 Hz and 110.25 at 11 025 Hz: frames of whole samples
    // would drift 0.2 %, a second in eight minutes.
    for (const int rate : {22050, 11025, 16000}) {
        SCOPED_TRACE(rate);
        QTemporaryDir folder;
        const QString path = folder.filePath("long.wav");
        // 120 bursts of 3.2 s, each with 0.8 s of gap, make 480 s, and the 0.5 s lead makes 480.5
        // s: the 480500 checked below.
        const Recording recording = writeBursts(path, QVector<Burst>(120, {3.2, 0.8}), rate);
        const auto map = analyse(path);
        ASSERT_TRUE(map);
        ASSERT_EQ(map->sentences.size(), 120);
        // The first, middle and last sentences show whether any drift builds up over the
        // recording.
        for (const int i : {0, 60, 119})
            EXPECT_LE(std::llabs(map->sentences[i].startMs - recording.onsetsMs[i]), 30)
                << map->sentences[i].startMs << " sentence " << i;
        EXPECT_LE(std::llabs(map->durationMs() - 480500), 20) << map->durationMs();
    }
}

// Raising the shortest pause joins each burst whose gap before it is shorter: at 200 the 0.18 s
// gap joins burst 1; at 300 the 0.26 s gap joins burst 2 as well; at 500 the 0.45 s gap joins
// burst 3; at 1000 the 0.7 s gap joins burst 4.
TEST(SoundMap, TheShortestPauseDecidesWhichPausesEndASentence) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bursts.wav");
    // Pauses of 0.18, 0.26, 0.45, 0.7 and 1.1 s after the first five bursts.
    const Recording recording = writeBursts(
        path, {{1.2, 0.18}, {1.0, 0.26}, {1.3, 0.45}, {0.9, 0.7}, {1.1, 1.1}, {1.0, 0.5}});
    const auto map = analyse(path);
    ASSERT_TRUE(map);
    const struct {
        int shortestPauseMs;
        QVector<int> startingBursts;
    } cases[] = {{150, {0, 1, 2, 3, 4, 5}},
                 {200, {0, 2, 3, 4, 5}},
                 {300, {0, 3, 4, 5}},
                 {500, {0, 4, 5}},
                 {1000, {0, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortestPauseMs);
        PauseRules rules;
        rules.shortestPauseMs = c.shortestPauseMs;
        // The sentences are found again from the map's levels and music under other rules, so the
        // file is analysed only once.
        const QVector<Span> sentences = findSentences(map->levelsDb, map->music, rules);
        ASSERT_EQ(sentences.size(), c.startingBursts.size());
        for (int i = 0; i < sentences.size(); ++i)
            EXPECT_LE(std::llabs(sentences[i].startMs - recording.onsetsMs[c.startingBursts[i]]),
                      30)
                << sentences[i].startMs;
    }
}

// Speech by three voices with a jingle and a bed between them, as a news programme has. The
// music is told from the speech when a pause of 150 ms or more lies between them: then it is
// found from where its sound rises over the pauses' threshold to where it falls under it again,
// its fades lost, and no sentence starts in it.
TEST(SoundMap, MusicBetweenTheStoriesIsFoundAndIsNoSentence) {
    QTemporaryDir folder;
    test::ProgrammeMaker maker(folder.filePath("pieces"));
    const test::Speaker first{"en-us", 170};
    const test::Speaker second{"en-gb", 190};
    const test::Speaker third{"en-gb-scotland", 160};
    // A 0.8 s silence before the first voice, like the lead of the synthetic recordings.
    maker.pause(0.8);
    const bool made = maker.say("Good evening and welcome to the news.", first, 0.5) &&
                      maker.say("The council met today to talk about the schools.", first, 0.6) &&
                      maker.say("It agreed to build two new ones.", first, 0.7) &&
                      maker.playJingle(5.0, 0, 0.6) &&
                      maker.say("In sport the home team won again.", second, 0.5) &&
                      maker.say("The captain scored twice in the second half.", second, 0.6) &&
                      maker.playBed(5.0, 1, 0.5) &&
                      maker.say("Now the weather for tomorrow.", third, 0.5) &&
                      maker.say("It will be dry and warm in the south.", third, 1.0);
    ASSERT_TRUE(made) << maker.error().toStdString();
    const QString path = folder.filePath("news.wav");
    ASSERT_TRUE(maker.write(path));
    const auto map = analyse(path);
    ASSERT_TRUE(map);

    const QVector<test::TimedSpan>& music = maker.musicMs();
    // Each jingle or bed made is expected to be found as one stretch of music.
    ASSERT_EQ(map->music.size(), music.size());
    // The fades: 0.05 s in and 0.5 s out for the jingle, 0.4 s and 0.8 s for the bed.
    const qint64 fadeIn[] = {50, 400};
    const qint64 fadeOut[] = {500, 800};
    for (int i = 0; i < music.size(); ++i) {
        SCOPED_TRACE(i);
        // A found start may be at most 20 ms early and no later than the end of the fade-in; a
        // found end at most 20 ms late and no earlier than the start of the fade-out.
        EXPECT_GE(map->music[i].startMs, music[i].startMs - 20);
        EXPECT_LE(map->music[i].startMs, music[i].startMs + fadeIn[i]);
        EXPECT_LE(map->music[i].endMs, music[i].endMs + 20);
        EXPECT_GE(map->music[i].endMs, music[i].endMs - fadeOut[i]);
    }
    const QVector<qint64>& starts = maker.sentenceStartsMs();
    ASSERT_EQ(map->sentences.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        EXPECT_LE(std::llabs(map->sentences[i].startMs - starts[i]), 50)
            << map->sentences[i].startMs << " sentence " << i;

    // Found by the pauses alone, the music would be offered as sentences.
    const QVector<Span> pausesOnly = findSentences(map->levelsDb, {}, PauseRules{});
    for (const test::TimedSpan& piece : music)
        EXPECT_TRUE(std::any_of(pausesOnly.begin(), pausesOnly.end(), [&](const Span& s) {
            return s.startMs >= piece.startMs - 20 && s.startMs < piece.endMs;
        }));
}

TEST(SoundMap, SpeechAtEverySpeedIsNoMusic) {
    QTemporaryDir folder;
    test::ProgrammeMaker maker(folder.filePath("pieces"));
    const QString sentence = QStringLiteral(
        "Today we will talk about the history of the river and how the people who lived beside "
        "it made their living from its water and its boats.");
    // Four speeds by three voices: twelve sentences spoken, none of which may be taken for music.
    for (const int wordsPerMinute : {100, 140, 200, 260})
        for (const char* voice : {"en-us", "en-gb-scotland", "en-us+f3"})
            ASSERT_TRUE(maker.say(sentence, {QString::fromLatin1(voice), wordsPerMinute}, 0.6))
                << maker.error().toStdString();
    const QString path = folder.filePath("speech.wav");
    ASSERT_TRUE(maker.write(path));
    const auto map = analyse(path);
    ASSERT_TRUE(map);
    // The streamed value is evaluated only when the check fails, that is, when music has been
    // found, so front() is never called on an empty list.
    EXPECT_TRUE(map->music.isEmpty()) << map->music.front().startMs;
}

// Stretches of steady sound hold no syllables: music, unless they would be most of the sound,
// where the recording keeps them as its sentences.
TEST(SoundMap, SteadySoundIsMusicOnlyWhereItIsNotMostOfTheSound) {
    // Levels in 10 ms frames: syllables of 200 ms loud and 50 ms 18 dB down, or steady sound.
    const auto speech = [](int seconds) {
        QVector<float> levels;
        for (int i = 0; i < seconds * 100; ++i)
            levels << (i % 25 < 20 ? -12.0F : -30.0F);
        return levels;
    };
    const auto steady = [](int seconds) { return QVector<float>(seconds * 100, -12.0F); };
    // 60 frames of -70 dB: a 600 ms pause between stretches.
    const QVector<float> pause(60, -70.0F);
    const struct {
        const char* what;
        int steadyStretches;
        int speechStretches;
        qsizetype music;
        qsizetype sentences;
    } cases[] = {{"one steady stretch among speech", 1, 6, 1, 6},
                 {"steady stretches for half the sound", 3, 3, 3, 3},
                 {"steady stretches for most of the sound", 4, 2, 0, 6},
                 {"only steady stretches", 5, 0, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The levels run: a pause, the speech stretches each followed by a pause, then the steady
        // stretches each followed by a pause.
        QVector<float> levels = pause;
        for (int i = 0; i < c.speechStretches; ++i)
            levels += speech(4) + pause;
        for (int i = 0; i < c.steadyStretches; ++i)
            levels += steady(4) + pause;
        // Builds the map straight from the levels, with no file or decoding.
        const SoundMap map = SoundMap::of(levels, PauseRules{});
        EXPECT_EQ(map.music.size(), c.music);
        EXPECT_EQ(map.sentences.size(), c.sentences);
    }
}

TEST(SoundMap, AnUndecodableFileHasNoMap) {
    QTemporaryDir folder;
    const QString path = folder.filePath("text.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text in a file named .wav, which cannot be decoded as sound.
    file.write("not a recording");
    file.close();
    EXPECT_FALSE(analyse(path));
}

TEST(SoundMap, AnHourIsAnalysedInLessMemoryThanOneDecodedMinute) {
    QTemporaryDir folder;
    const QString path = folder.filePath("hour.wav");
    QVector<Burst> bursts;
    for (int i = 0; i < 900; ++i)
        bursts.push_back({3.2, 0.8});
    // 900 bursts of 4 s each, plus the lead, make 3600.5 s: an hour at 16000 Hz.
    writeBursts(path, bursts, 16000);
    // The peak can only grow, so the difference is what the analysis added above the peak already
    // reached.
    const long before = peakResidentKiB();
    const auto map = analyse(path);
    const long grown = peakResidentKiB() - before;
    ASSERT_TRUE(map);
    EXPECT_EQ(map->sentences.size(), 900);
    // A minute of 16000 Hz float samples is 16000 × 60 × 4 bytes, or 3750 KiB.
    const long decodedMinuteKiB = 16000L * 60 * static_cast<long>(sizeof(float)) / 1024;
    EXPECT_LT(grown, decodedMinuteKiB);
}

TEST(SoundMap, AacInM4aIsDecodedThroughFfmpegInLessMemoryThanOneDecodedMinute) {
    QTemporaryDir folder;
    const QString wav = folder.filePath("lesson.wav");
    const Recording recording = writeBursts(wav, {{1.5, 0.6}, {2.0, 0.4}, {0.8, 1.2}}, 44100);
    const QString m4a = encodeAac(wav);
    SF_INFO info{};
    // libsndfile must refuse the file, so that the analysis below has to decode it another way.
    SNDFILE* refused = sf_open(m4a.toLocal8Bit().constData(), SFM_READ, &info);
    EXPECT_EQ(refused, nullptr) << "libsndfile reads AAC now: the FFmpeg way went untested";
    if (refused)
        sf_close(refused);
    const auto map = analyse(m4a);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->sentences.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::llabs(map->sentences[i].startMs - recording.onsetsMs[i]), 30)
            << map->sentences[i].startMs << " sentence " << i;
    // 0.5 s of lead, 4.3 s of bursts and 2.2 s of gaps make 7000 ms.
    EXPECT_LE(std::llabs(map->durationMs() - 7000), 50) << map->durationMs();

    // Ten minutes, with FFmpeg already loaded by the first file.
    const QString longWav = folder.filePath("long.wav");
    // 150 bursts of 4 s each, plus the lead, make 600.5 s.
    writeBursts(longWav, QVector<Burst>(150, {3.2, 0.8}), 16000);
    const QString longM4a = encodeAac(longWav);
    // Measured after the first M4A, so the cost of loading the decoder once is not counted against
    // the analysis.
    const long before = peakResidentKiB();
    const auto longMap = analyse(longM4a);
    const long grown = peakResidentKiB() - before;
    ASSERT_TRUE(longMap);
    EXPECT_EQ(longMap->sentences.size(), 150);
    const long decodedMinuteKiB = 16000L * 60 * static_cast<long>(sizeof(float)) / 1024;
    EXPECT_LT(grown, decodedMinuteKiB);
}

TEST(SentenceFinder, FindsOffTheCallersThreadAndCachesByContentInTheCacheFolder) {
    QTemporaryDir recordings;
    QTemporaryDir cache;
    const QString path = recordings.filePath("lesson.wav");
    writeBursts(path, {{1.0, 0.5}, {1.0, 0.5}});
    SentenceFinder finder(cache.path());
    const auto found = answers(finder);
    finder.analyse(path);
    ASSERT_TRUE(test::waitUntil([&] { return found->size() == 1; }));
    EXPECT_EQ(found->front().first, path);
    EXPECT_EQ(found->front().second.sentences.size(), 2);
    // The analysis leaves exactly one file in the cache folder and writes nothing beside the
    // recording.
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(recordings.path()).entryList(QDir::Files), QStringList{"lesson.wav"});

    // The same content under another name is answered from the cache, even with the original
    // gone.
    const QString moved = recordings.filePath("moved.wav");
    ASSERT_TRUE(QFile::rename(path, moved));
    // The key is the same for the moved file, so the cache holds its map under it before the
    // finder is asked.
    const QString key = contentKey(moved);
    const auto cached = SoundMapCache(cache.path()).load(key);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->sentences.size(), 2);
    finder.analyse(moved);
    ASSERT_TRUE(test::waitUntil([&] { return found->size() == 2; }));
    EXPECT_EQ(found->back().second.sentences.size(), 2);
    // Still one cache file: the answer for the moved file added no entry.
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 1);
}

TEST(SentenceFinder, ADamagedCacheFileIsAnalysedAgain) {
    QTemporaryDir recordings;
    QTemporaryDir cache;
    const QString path = recordings.filePath("lesson.wav");
    writeBursts(path, {{1.0, 0.5}, {1.0, 0.5}, {1.0, 0.5}});
    // The cache file is named by the content key with ".map" added; bytes it cannot read must lead
    // to a fresh analysis.
    QFile damaged(QDir(cache.path()).filePath(contentKey(path) + ".map"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("garbage");
    damaged.close();
    SentenceFinder finder(cache.path());
    const auto found = answers(finder);
    finder.analyse(path);
    ASSERT_TRUE(test::waitUntil([&] { return found->size() == 1; }));
    EXPECT_EQ(found->front().second.sentences.size(), 3);
}

TEST(SentenceFinder, ACacheFileOfTheEarlierLayoutIsAnalysedAgainNotMisread) {
    QTemporaryDir recordings;
    QTemporaryDir cache;
    const QString path = recordings.filePath("lesson.wav");
    writeBursts(path, {{1.0, 0.5}, {1.0, 0.5}, {1.0, 0.5}});
    // The earlier layout: its magic, the frame, the levels and the sentences' bounds.
    const QString cacheFile = QDir(cache.path()).filePath(contentKey(path) + ".map");
    QFile earlier(cacheFile);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    QDataStream out(&earlier);
    // The earlier layout's magic number, a 10 ms frame, 450 levels, and one sentence from 0 to
    // 4500.
    out << quint32{0x51534d31} << qint32{10} << QVector<float>(450, -20.0F)
        << QVector<qint64>{0, 4500};
    earlier.close();
    SentenceFinder finder(cache.path());
    const auto found = answers(finder);
    finder.analyse(path);
    ASSERT_TRUE(test::waitUntil([&] { return found->size() == 1; }));
    EXPECT_EQ(found->front().second.sentences.size(), 3);
    const auto stored = SoundMapCache(cache.path()).load(contentKey(path));
    // After the fresh analysis the cache file can be read in the current layout.
    ASSERT_TRUE(stored) << "the new layout was written in its place";
    EXPECT_EQ(stored->sentences.size(), 3);
}

TEST(SentenceFinder, OtherRulesFindTheSentencesInTheCachedEnvelopeWithoutTheRecording) {
    QTemporaryDir recordings;
    QTemporaryDir cache;
    const QString path = recordings.filePath("lesson.wav");
    // The gaps are 0.2, 0.45, 0.8 and 0.5 s; under the default rules the 0.2 s gap joins the first
    // two bursts, leaving 3 sentences.
    writeBursts(path, {{1.0, 0.2}, {1.0, 0.45}, {1.0, 0.8}, {1.0, 0.5}});
    const QString key = contentKey(path);
    {
        SentenceFinder finder(cache.path());
        const auto found = answers(finder);
        finder.analyse(path);
        ASSERT_TRUE(test::waitUntil([&] { return found->size() == 1; }));
        EXPECT_EQ(found->front().second.sentences.size(), 3);
    }
    // With the recording deleted, every map below must come from the cached levels.
    ASSERT_TRUE(QFile::remove(path));
    const struct {
        int shortestPauseMs;
        qsizetype sentences;
    } cases[] = {{150, 4}, {300, 3}, {600, 2}};
    for (const auto& c : cases) {
        PauseRules rules;
        rules.shortestPauseMs = c.shortestPauseMs;
        // The cache given other rules finds the sentences again from the stored levels and records
        // the rule it used.
        const auto map = SoundMapCache(cache.path(), rules).load(key);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->sentences.size(), c.sentences) << c.shortestPauseMs;
        EXPECT_EQ(map->shortestPauseMs, c.shortestPauseMs);
    }
}

TEST(SentenceFinder, RecordingsThatDifferOnlyBetweenTheSampledBlocksHaveTheirOwnKeys) {
    QTemporaryDir folder;
    // 8 MiB: the key reads 64 KiB every 256 KiB, so the bytes at 150000 are never read.
    const QByteArray content(8 * 1024 * 1024, 'a');
    QByteArray changed = content;
    // Bytes 150000 to 154095 lie between the first block, which ends at 65536, and the second,
    // which starts at 262144.
    changed.replace(150000, 4096, QByteArray(4096, 'b'));
    const QDateTime firstWritten = QDateTime::currentDateTime().addSecs(-3600);
    const auto write = [&](const QString& name, const QByteArray& bytes, const QDateTime& when) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Flushed before the time is set, so no later write changes the modification time again.
        file.flush();
        EXPECT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        return file.fileName();
    };
    const QString first = write("first.wav", content, firstWritten);
    // The sampled bytes of the two files are equal; besides the changed bytes, only their times
    // differ, by 90 s.
    const QString second = write("second.wav", changed, firstWritten.addSecs(90));
    EXPECT_NE(contentKey(first), contentKey(second));

    // The same file rewritten in place with other bytes between the blocks gets a new key.
    const QString before = contentKey(first);
    write("first.wav", changed, firstWritten.addMSecs(1));
    // The bytes read for the key are still the same, and the time moved by only 1 ms, yet the key
    // changes.
    EXPECT_NE(contentKey(first), before);
    // A copy that keeps the time keeps the key.
    write("copy.wav", changed, firstWritten.addMSecs(1));
    // Same bytes and same time under another name: the key does not depend on the file's name.
    EXPECT_EQ(contentKey(folder.filePath("copy.wav")), contentKey(first));
}
