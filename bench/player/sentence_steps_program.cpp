// SPDX-License-Identifier: GPL-3.0-or-later
// How well 下一句 lands on speech with music between the stories: a news programme of six
// speakers (espeak-ng voices at several speeds, one of them a fast presenter with short pauses)
// whose stories are separated by jingles and beds (sox), analysed as the player analyses a
// recording. Each sentence start found counts when a true start lies within ±150 ms of it.
//   bench_sentences WORK_FOLDER [NOISE_DBFS]   (the noise under the programme, -60 by default)
#include "player/core/sound_map.h"
#include "support/spoken_programme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace quillora;
using quillora::test::ProgrammeMaker;
using quillora::test::Speaker;
using quillora::test::TimedSpan;

namespace {

// Used by score(): a found start matches a true start no more than 150 ms from it.
constexpr qint64 kToleranceMs = 150;

struct Story {
    Speaker speaker;
    // The pauses between its sentences lie between these, in seconds.
    double shortestPause;
    double longestPause;
    QStringList sentences;
};

// There are eight stories. Only the fourth speaker's number is 250, the one value that passes the
// wordsPerMinute >= 250 test in makeProgramme, so its sixteen sentences are the fast presenter's.
QVector<Story> stories() {
    return {
        {{"en-us", 170},
         0.45,
         0.8,
         {"Good evening, and welcome to the news at nine.",
          "The city council met on Tuesday to discuss the new budget.",
          "After a long debate, the members approved more money for schools.",
          "Teachers said the money would pay for smaller classes.",
          "Parents, who had waited outside the hall, welcomed the decision.",
          "The mayor called it a good day for the children of the city.",
          "Not everyone agreed, however.",
          "Some members said that roads and bridges needed the money more.",
          "The budget will be signed next week.", "It takes effect in the spring."}},
        {{"en-gb", 190},
         0.35,
         0.6,
         {"In business news, shares fell sharply this morning.",
          "Investors are worried about rising prices and slower growth.",
          "The central bank is expected to raise interest rates next month.",
          "Banks were among the biggest losers, falling by more than three percent.",
          "Oil prices, on the other hand, rose for a second day.",
          "Analysts say the market may stay nervous for some time.",
          "A large car maker announced that it would build a new factory.",
          "The plant will employ two thousand people when it opens.",
          "Local leaders said they were delighted with the news."}},
        {{"en-gb-scotland", 160},
         0.5,
         0.9,
         {"Now to the weather, and it will be a cold night across the north.",
          "Rain will spread from the west during the evening.",
          "In the hills, the rain may turn to snow.",
          "Drivers are asked to take care on high roads.",
          "Tomorrow will start grey, but it should brighten later.",
          "Temperatures will stay below the average for the time of year.",
          "The weekend looks drier and a little warmer."}},
        {{"en-us", 250},
         0.16,
         0.26,
         {"Here are the headlines again.", "The council has approved the school budget.",
          "Shares fell on fears of higher interest rates.",
          "A new car factory will bring two thousand jobs.",
          "Rain and snow are on the way for the north.",
          "The home team won their third game in a row.",
          "A museum has opened a new gallery for young visitors.",
          "Train fares will rise by two percent in January.",
          "The airport says the new terminal is ready.",
          "Scientists have found a new kind of frog in the forest.",
          "A famous singer has cancelled her tour.",
          "The hospital has opened a new children's ward.",
          "Police are asking drivers to slow down near schools.",
          "The library will stay open late during exams.",
          "A festival of food comes to the park on Sunday.", "That's all from us for now."}},
        {{"en-029", 180},
         0.4,
         0.7,
         {"In sport, the home team won their third game in a row.",
          "The match was close until the last ten minutes.",
          "Then the captain scored twice, and the crowd went wild.",
          "The coach said he was proud of the young players.",
          "Fans waited outside the stadium for hours to see the team.",
          "The next game is away, against last year's champions.",
          "Tickets for it sold out in less than a day.",
          "The team will travel by train on Friday morning."}},
        {{"en-us+f3", 200},
         0.3,
         0.6,
         {"Health officials have opened three new clinics this week.",
          "The clinics will see patients in the evening, after work.",
          "Doctors say that many people put off a visit because of their jobs.",
          "The first clinic opened on Monday, near the central station.",
          "By noon, more than a hundred people had come through its doors.",
          "Most of them, the staff said, needed only simple advice.",
          "Others were sent on to the hospital for tests.",
          "The clinics are paid for by the city for one year.",
          "After that, the council will decide whether to keep them.",
          "A nurse told us that the work was hard, but worth it.",
          "She hopes that more clinics will open in the suburbs.",
          "Patients can book a visit online or by phone."}},
        {{"en-gb+m3", 150},
         0.55,
         1.0,
         {"Now, the arts.", "A painting that was lost for fifty years has been found in an attic.",
          "The owner of the house had no idea what it was.",
          "She called the gallery after seeing a picture of it in a book.",
          "Experts spent three months checking that it was real.",
          "The painting shows a harbour at sunrise, with small boats.",
          "It will be cleaned, and then shown to the public in the autumn.",
          "The gallery says that it may be worth a great deal of money.",
          "The owner says she will not sell it.",
          "She wants it to stay in the town where it was painted."}},
        {{"en-gb-x-rp", 210},
         0.3,
         0.5,
         {"And finally, a story from the countryside.",
          "A farmer has found a gold coin in one of his fields.",
          "Experts say it is more than a thousand years old.",
          "It was probably lost by a traveller on an old road.",
          "The farmer says he will give it to the local museum.",
          "The museum hopes to put it on show next summer.", "That is the end of the news.",
          "Thank you for listening, and good night."}},
    };
}

// The programme: the stories in turn, a jingle or a bed between each two.
bool makeProgramme(ProgrammeMaker& maker, QVector<int>& fastStarts) {
    // The fixed seed gives the same pauses and music lengths every run, so scores can be compared
    // between runs and noise levels.
    std::mt19937 random(3);
    const auto between = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const QVector<Story> all = stories();
    // One second of silence comes before the first sentence, and another after the last.
    maker.pause(1.0);
    for (int s = 0; s < all.size(); ++s) {
        const Story& story = all[s];
        for (int i = 0; i < story.sentences.size(); ++i) {
            const bool last = i + 1 == story.sentences.size();
            // The count of starts before say() is the index into sentenceStartsMs that score()
            // later counts as a fast presenter's start.
            if (story.speaker.wordsPerMinute >= 250)
                fastStarts << static_cast<int>(maker.sentenceStartsMs().size());
            // Each pause falls within the story's own range, for example 0.16 to 0.26 s for the
            // fast presenter. The last sentence of a story is followed by 0.4 to 0.8 s instead.
            if (!maker.say(story.sentences[i], story.speaker,
                           last ? between(0.4, 0.8)
                                : between(story.shortestPause, story.longestPause)))
                return false;
        }
        // No music follows the last story, so eight stories have seven pieces of music between
        // them.
        if (s + 1 == all.size())
            break;
        // When s % 3 == 2, that is for s = 2 and s = 5, a bed of 5 to 8 s is played; the other
        // five gaps get a jingle of 4 to 7 s.
        const bool ok = s % 3 == 2 ? maker.playBed(between(5, 8), s, between(0.4, 0.8))
                                   : maker.playJingle(between(4, 7), s, between(0.4, 0.8));
        if (!ok)
            return false;
    }
    maker.pause(1.0);
    return true;
}

// found and matched count only found starts that count; truth counts the true starts that count;
// inMusic counts every found start that falls inside true music; errorsMs holds the distance of
// every match.
struct Score {
    int found = 0;
    int matched = 0;
    int truth = 0;
    int inMusic = 0;
    QVector<qint64> errorsMs;
    // Percentages, with 0 when the count divided by is zero.
    double precision() const { return found > 0 ? 100.0 * matched / found : 0; }
    double recall() const { return truth > 0 ? 100.0 * matched / truth : 0; }
};

// Each found start takes the nearest true start not yet taken within the tolerance. only:
// the true starts that count (all when empty).
Score score(const QVector<Span>& sentences, const QVector<qint64>& truth,
            const QVector<TimedSpan>& music, const QVector<int>& only = {}) {
    Score result;
    QVector<bool> taken(truth.size(), false);
    // With only empty, every true start counts; otherwise only the listed indices do.
    QVector<bool> counts(truth.size(), only.isEmpty());
    for (const int index : only)
        counts[index] = true;
    for (const bool c : counts)
        result.truth += c ? 1 : 0;
    // Matching is greedy, in the order of the found starts. Take true 1000 with found 880 then
    // 1010: 880 is 120 ms away and takes it first, so 1010 stays unmatched.
    for (const Span& sentence : sentences) {
        int best = -1;
        for (int i = 0; i < truth.size(); ++i)
            if (!taken[i] && std::llabs(truth[i] - sentence.startMs) <= kToleranceMs &&
                (best < 0 || std::llabs(truth[i] - sentence.startMs) <
                                 std::llabs(truth[best] - sentence.startMs)))
                best = i;
        // Music spans are half-open: the start is inside, the end is not.
        const bool inMusic = std::any_of(music.begin(), music.end(), [&](const TimedSpan& m) {
            return sentence.startMs >= m.startMs && sentence.startMs < m.endMs;
        });
        if (best >= 0) {
            taken[best] = true;
            // The error is kept for every match, even one whose true start does not count.
            result.errorsMs << std::llabs(truth[best] - sentence.startMs);
        }
        // With only set, a found start counts just when it matched a counted true start. Precision
        // is then always 100 %, so report() takes only recall from this score.
        if (only.isEmpty() || (best >= 0 && counts[best])) {
            ++result.found;
            result.matched += best >= 0 ? 1 : 0;
        }
        // Counted for every found start, whatever only holds.
        result.inMusic += inMusic ? 1 : 0;
    }
    return result;
}

// How much of the true music was found as music, and how much found music is not.
std::pair<double, double> musicCover(const QVector<Span>& found, const QVector<TimedSpan>& truth) {
    // The length that two spans share, or 0 when they do not meet.
    const auto overlap = [](qint64 a0, qint64 a1, qint64 b0, qint64 b1) {
        return std::max<qint64>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    qint64 trueLength = 0;
    qint64 covered = 0;
    qint64 foundLength = 0;
    for (const TimedSpan& t : truth) {
        trueLength += t.endMs - t.startMs;
        for (const Span& f : found)
            covered += overlap(t.startMs, t.endMs, f.startMs, f.endMs);
    }
    for (const Span& f : found)
        foundLength += f.endMs - f.startMs;
    const auto share = [](qint64 part, qint64 whole) {
        return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    };
    // For example, 10 s of true music and 12 s found, 9 s of it shared, gives 90 % covered and 25
    // % found where there is no music.
    return {share(covered, trueLength), share(foundLength - covered, foundLength)};
}

// all is passed by value so its errors can be sorted. For an even count the median is the upper
// middle: {10, 40, 70, 90} gives 70.
void report(const char* what, Score all, const Score& fast) {
    std::sort(all.errorsMs.begin(), all.errorsMs.end());
    const qint64 median = all.errorsMs.isEmpty() ? 0 : all.errorsMs[all.errorsMs.size() / 2];
    const qint64 largest = all.errorsMs.isEmpty() ? 0 : all.errorsMs.back();
    std::printf("| %s | %d | %d of %d | %.1f %% | %.1f %% | %d | %.1f %% | %lld ms, %lld ms |\n",
                what, all.found, all.matched, all.truth, all.precision(), all.recall(), all.inMusic,
                fast.recall(), static_cast<long long>(median), static_cast<long long>(largest));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sentences WORK_FOLDER\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ProgrammeMaker maker(QDir(folder).filePath(QStringLiteral("pieces")));
    QVector<int> fast;
    const QString path = QDir(folder).filePath(QStringLiteral("programme.wav"));
    // The noise level is in dBFS; std::atof reads text that is not a number as 0.
    const double noiseDb = argc > 2 ? std::atof(argv[2]) : -60.0;
    // Either step failing leaves its reason in maker.error().
    if (!makeProgramme(maker, fast) || !maker.write(path, noiseDb)) {
        std::fprintf(stderr, "%s\n", qPrintable(maker.error()));
        return 2;
    }
    const QVector<qint64>& truth = maker.sentenceStartsMs();
    std::printf("programme: %.1f min, %lld sentences (%lld by the fast presenter), %lld pieces "
                "of music\n",
                static_cast<double>(maker.durationMs()) / 60000.0,
                static_cast<long long>(truth.size()), static_cast<long long>(fast.size()),
                static_cast<long long>(maker.musicMs().size()));

    // With VERBOSE set, the true starts and music spans are printed first, so found ones can be
    // checked by hand.
    if (qEnvironmentVariableIsSet("VERBOSE")) {
        for (const qint64 start : truth)
            std::printf("true start %lld\n", static_cast<long long>(start));
        for (const TimedSpan& m : maker.musicMs())
            std::printf("true music %lld %lld\n", static_cast<long long>(m.startMs),
                        static_cast<long long>(m.endMs));
    }
    std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    // The whole programme is analysed once; every row below is found again from the same levels
    // and music.
    const auto map = analyseFile(path, PauseRules{}, cancel);
    if (!map)
        return 3;
    std::printf("analysed in %lld ms\n", static_cast<long long>(timer.elapsed()));
    const auto [covered, wrong] = musicCover(map->music, maker.musicMs());
    std::printf("music found: %lld spans, %.1f %% of the true music covered, %.1f %% of what was "
                "found is speech\n\n",
                static_cast<long long>(map->music.size()), covered, wrong);

    std::printf("| Sentence starts | found | within ±150 ms | precision | recall | in music | "
                "fast presenter's recall | error: median, largest |\n"
                "|---|---|---|---|---|---|---|---|\n");
    // The 0.3 s pauses-only row comes first as the reference. The loop skips that setting for
    // pauses only, so it is never printed twice.
    PauseRules rules;
    rules.shortestPauseMs = 300;
    // No music spans are passed here, so only pauses can end a sentence.
    const auto before = findSentences(map->levelsDb, {}, rules);
    report("pauses only, 0.3 s", score(before, truth, maker.musicMs()),
           score(before, truth, maker.musicMs(), fast));
    for (const int pause : {150, 200, 250, 300, 400, 500}) {
        rules.shortestPauseMs = pause;
        const auto pausesOnly = findSentences(map->levelsDb, {}, rules);
        // The same levels, now with the music found by the analysis passed in.
        const auto withMusic = findSentences(map->levelsDb, map->music, rules);
        const QByteArray onlyCaption =
            QStringLiteral("pauses only, %1 s").arg(pause / 1000.0).toUtf8();
        const QByteArray caption =
            QStringLiteral("music left out, %1 s").arg(pause / 1000.0).toUtf8();
        if (pause != 300)
            report(onlyCaption.constData(), score(pausesOnly, truth, maker.musicMs()),
                   score(pausesOnly, truth, maker.musicMs(), fast));
        report(caption.constData(), score(withMusic, truth, maker.musicMs()),
               score(withMusic, truth, maker.musicMs(), fast));
    }
    return 0;
}
