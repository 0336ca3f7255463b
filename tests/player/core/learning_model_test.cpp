// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/learning_model.h"
#include "support/fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace quillora;
using fakes::FakeMediaPlayer;

namespace {

// Tests LearningModel's sentence steps, speed choices, A–B loop (count, gap, end of media, nudges)
// and shortest-pause re-finding, plus the remembered pause setting and PositionMemory. Each test
// drives a LearningModel against a FakeMediaPlayer: reachPosition and changeState stand in for the
// player moving on, and the fake's calls list records each seek, play and pause the model asks
// for, which the tests compare. threeSentences gives a fixed three-sentence map, levelsWithPauses
// builds level arrays that SoundMap::of splits at pauses, and startsOf cuts a map down to its
// sentence starts for comparing.
SoundMap threeSentences() {
    SoundMap map;
    map.levelsDb.resize(1000);
    // The gaps 2000–2600 and 4000–4500 are the stretches between sentences that several step cases
    // start from.
    map.sentences = {{500, 2000}, {2600, 4000}, {4500, 9000}};
    return map;
}

// Speech at -20 dBFS over a -70 dBFS floor: one second of it, then each pause of the list
// (seconds) followed by another second.
QVector<float> levelsWithPauses(const QVector<double>& pauses) {
    // Levels are taken as 100 per second, so each entry is 10 ms and this is one second of speech.
    QVector<float> levels(100, -20.0F);
    for (const double pause : pauses) {
        // A pause of 0.18 s becomes 18 entries of floor, 180 ms; the cast truncates any fraction
        // of an entry.
        levels += QVector<float>(static_cast<qsizetype>(pause * 100), -70.0F);
        levels += QVector<float>(100, -20.0F);
    }
    // Half a second of floor follows the last speech, so it ends before the levels do.
    levels += QVector<float>(50, -70.0F);
    return levels;
}

QVector<qint64> startsOf(const SoundMap& map) {
    QVector<qint64> starts;
    for (const Span& sentence : map.sentences)
        starts << sentence.startMs;
    return starts;
}

} // namespace

// Each case starts at a position, takes one step and names the sentence start it must seek to:
// next goes to the following start, previous to the start before the current sentence, repeat to
// the start of the last sentence begun. For example, from 4200, inside the gap after the second
// sentence, repeat goes back to 2600, and from 100, before any sentence, previous still lands on
// 500.
TEST(LearningModel, SentenceStepsLandOnSentenceStartsAndPlay) {
    const struct {
        qint64 at;
        const char* step;
        qint64 lands;
    } cases[] = {
        {1000, "next", 2600},    {2300, "next", 2600},   {3000, "next", 4500},
        {3000, "previous", 500}, {600, "previous", 500}, {100, "previous", 500},
        {3000, "repeat", 2600},  {4200, "repeat", 2600}, {7000, "repeat", 4500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " from " + std::to_string(c.at));
        // A fresh player and model per case keep calls to this one step's seek and play.
        FakeMediaPlayer player;
        LearningModel model(player);
        model.setSoundMap(threeSentences());
        player.reachPosition(c.at);
        const QString step = QString::fromLatin1(c.step);
        if (step == "next")
            model.nextSentence();
        else if (step == "previous")
            model.previousSentence();
        else
            model.repeatSentence();
        // A step is a seek to the start followed by play, even if the player was not playing.
        EXPECT_EQ(player.calls, (QStringList{QStringLiteral("position %1").arg(c.lands), "play"}));
    }
}

// Steps with no map yet, and next from 5000 inside the last sentence, must all leave the player
// alone.
TEST(LearningModel, NoStepPastTheLastSentenceOrWithoutAMap) {
    FakeMediaPlayer player;
    LearningModel model(player);
    model.nextSentence();
    model.repeatSentence();
    model.setSoundMap(threeSentences());
    player.reachPosition(5000);
    model.nextSentence();
    EXPECT_TRUE(player.calls.isEmpty());
}

TEST(LearningModel, SpeedStepsThroughTheChoicesAndStopsAtTheEnds) {
    FakeMediaPlayer player;
    LearningModel model(player);
    // The slower step from the fake's starting rate lands on 0.9.
    model.slower();
    EXPECT_DOUBLE_EQ(player.rate(), 0.9);
    model.setSpeed(0.75);
    // From 0.75, faster goes to 0.8, the next choice up, not 0.75 plus a fixed step.
    model.faster();
    EXPECT_DOUBLE_EQ(player.rate(), 0.8);
    model.setSpeed(0.5);
    // 0.5 is the lowest choice and 1.5 the highest, so stepping beyond either keeps the rate.
    model.slower();
    EXPECT_DOUBLE_EQ(player.rate(), 0.5);
    model.setSpeed(1.5);
    model.faster();
    EXPECT_DOUBLE_EQ(player.rate(), 1.5);
}

TEST(LearningModel, ALoopRepeatsItsCountThenPlaysOnPastB) {
    FakeMediaPlayer player;
    LearningModel model(player);
    // The loop acts only while playing, so the fake is put in the playing state first.
    player.changeState(MediaPlayer::Playing);
    player.reachPosition(12340);
    model.setLoopStart();
    player.reachPosition(17800);
    model.setLoopCount(3);
    model.setLoopEnd();
    // A and B are shown to a tenth of a second: 12340 ms reads 0:12.3 and 17800 reads 0:17.8.
    EXPECT_EQ(model.loopText(), QStringLiteral("复读 A 0:12.3 – B 0:17.8"));
    // Counting starts at 1 for the pass on which B was set; the cap of 10 stops a loop that never
    // ends from hanging the test.
    int passes = 1;
    while (model.looping() && passes < 10) {
        // Each arrival at B is one finished pass, which seeks back to A while the count lasts.
        player.reachPosition(17800);
        ++passes;
    }
    EXPECT_EQ(passes, 4) << "three passes after the one B was set on";
    // Three passes after the first mean three seeks back to A at 12340.
    EXPECT_EQ(player.calls.count("position 12340"), 3);
    EXPECT_TRUE(model.loopText().isEmpty());
    player.calls.clear();
    // After the count is spent, passing B at 18500 must not seek.
    player.reachPosition(18500);
    EXPECT_TRUE(player.calls.isEmpty()) << "plays on past B";
}

TEST(LearningModel, ALoopPausesForItsGapBetweenRepeats) {
    FakeMediaPlayer player;
    LearningModel model(player);
    player.changeState(MediaPlayer::Playing);
    model.setLoopGapSeconds(1);
    // Count 0 still repeats at least once here; the test clears the loop itself at the end.
    model.setLoopCount(0);
    model.setLoop(1000, 3000);
    // Clears the calls setLoop made so only what reaching B does is checked.
    player.calls.clear();
    player.reachPosition(3010);
    // With a gap, going past B at 3010 pauses rather than seeking at once.
    EXPECT_EQ(player.calls, QStringList{"pause"});
    // The fake reports the pause back as a real player would; the model then waits the one-second
    // gap.
    player.changeState(MediaPlayer::Paused);
    // Waits up to 3 s for the seek to A and the play that end the gap.
    EXPECT_TRUE(test::waitUntil([&] { return player.calls.size() == 3; }, 3000));
    EXPECT_EQ(player.calls, (QStringList{"pause", "position 1000", "play"}));
    model.clearLoop();
    EXPECT_FALSE(model.looping());
}

TEST(LearningModel, AnEndBeforeItsStartIsTurnedAroundAndASlipIsIgnored) {
    FakeMediaPlayer player;
    LearningModel model(player);
    // An end given before its start is swapped, so 5000 and 2000 become A 2000 and B 5000.
    model.setLoop(5000, 2000);
    EXPECT_EQ(model.loopStart(), 2000);
    EXPECT_EQ(model.loopEnd(), 5000);
    model.clearLoop();
    // A and B 50 ms apart are taken as a slip and make no loop.
    model.setLoop(5000, 5050);
    EXPECT_FALSE(model.looping());
}

TEST(LearningModel, TheShortestPauseFindsTheSentencesAgainInTheLevels) {
    FakeMediaPlayer player;
    LearningModel model(player);
    // Sentences start at 0, 1.18, 2.44, 3.89 and 5.59 s.
    model.setSoundMap(SoundMap::of(levelsWithPauses({0.18, 0.26, 0.45, 0.7}), PauseRules{}));
    // Under the default PauseRules the 180 and 260 ms pauses do not part sentences, so only 3890
    // and 5590 follow 0.
    EXPECT_EQ(startsOf(model.soundMap()), (QVector<qint64>{0, 3890, 5590}));
    int mapChanges = 0;
    QVector<int> pauseChanges;
    QObject::connect(&model, &LearningModel::soundMapChanged, [&] { ++mapChanges; });
    QObject::connect(&model, &LearningModel::shortestPauseChanged,
                     [&](int ms) { pauseChanges << ms; });
    // Each case asks for a shortest pause, names the value kept and the starts found again: 200
    // drops the 1180 start because its pause is only 180 ms, 40 is raised to 150, and 4000 is
    // lowered to 1000, longer than any pause, so only 0 remains.
    const struct {
        int asked;
        int kept;
        QVector<qint64> starts;
    } cases[] = {{150, 150, {0, 1180, 2440, 3890, 5590}},
                 {200, 200, {0, 2440, 3890, 5590}},
                 {40, 150, {0, 1180, 2440, 3890, 5590}},
                 {600, 600, {0, 5590}},
                 {4000, 1000, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        mapChanges = 0;
        pauseChanges.clear();
        model.setShortestPauseMs(c.asked);
        EXPECT_EQ(model.shortestPauseMs(), c.kept);
        // Each change gives exactly one shortestPauseChanged, carrying the kept value, and one
        // soundMapChanged.
        EXPECT_EQ(pauseChanges, QVector<int>{c.kept});
        EXPECT_EQ(mapChanges, 1);
        EXPECT_EQ(startsOf(model.soundMap()), c.starts);
    }
    // Asking for 1000 again after the last case had kept 1000 changes nothing, so the signal list
    // stays as it was.
    model.setShortestPauseMs(1000);
    EXPECT_EQ(pauseChanges, QVector<int>{1000}) << "no change, no signal";

    // The steps follow the sentences found again.
    model.setShortestPauseMs(150);
    player.reachPosition(100);
    model.nextSentence();
    // At 150 the second sentence starts at 1180 again, and next from 100 goes there.
    EXPECT_EQ(player.position(), 1180);
}

TEST(LearningModel, AMapFoundUnderAnotherPauseIsFoundAgainUnderTheModelsAndGivenSentencesStay) {
    FakeMediaPlayer player;
    LearningModel model(player);
    model.setShortestPauseMs(200);
    // The map built under PauseRules{} is found again under the model's 200 ms, so the 1180 start
    // is gone.
    model.setSoundMap(SoundMap::of(levelsWithPauses({0.18, 0.26, 0.45}), PauseRules{}));
    EXPECT_EQ(startsOf(model.soundMap()), (QVector<qint64>{0, 2440, 3890}));
    // The map keeps the pause it was found under.
    EXPECT_EQ(model.soundMap().shortestPauseMs, 200);

    // Sentences given by hand (or by a transcript) are not the pauses' to change.
    model.setSoundMap(threeSentences());
    model.setShortestPauseMs(400);
    // The given map has no pause-built sentences, so changing the pause to 400 leaves 500, 2600
    // and 4500.
    EXPECT_EQ(startsOf(model.soundMap()), (QVector<qint64>{500, 2600, 4500}));
}

TEST(LearningModel, TheShortestPauseIsRememberedInTheSettings) {
    fakes::MemorySettingsStore store;
    // With nothing stored the pause is 300 ms.
    EXPECT_EQ(rememberedShortestPause(store), 300) << "before any choice";
    rememberShortestPause(store, 200);
    EXPECT_EQ(rememberedShortestPause(store), 200);
    store.write(QStringLiteral("SentencePauseMs"), QStringLiteral("lots"));
    // A stored value that is not a number falls back to 300.
    EXPECT_EQ(rememberedShortestPause(store), 300);
}

TEST(PositionMemory, RemembersTheLatestFiftyFiles) {
    fakes::MemorySettingsStore store;
    PositionMemory memory(store);
    // Sixty files, 0 to 59, each remembered at 1000 ms per index.
    for (int i = 0; i < 60; ++i)
        memory.remember(QStringLiteral("/r/%1.wav").arg(i), 1000 * i);
    // Remembering 59 again replaces its position, 42, and adds no entry, so file 10 is still kept.
    memory.remember(QStringLiteral("/r/59.wav"), 42);
    EXPECT_EQ(memory.positionOf("/r/59.wav"), 42);
    EXPECT_EQ(memory.positionOf("/r/10.wav"), 10000);
    // With sixty remembered and fifty kept, files 0 to 9 are dropped and 10 to 59 remain.
    EXPECT_FALSE(memory.positionOf("/r/9.wav")) << "the oldest are forgotten";
    // A second PositionMemory on the same store reads the same positions, so they are kept in the
    // store.
    EXPECT_EQ(PositionMemory(store).positionOf("/r/30.wav"), 30000);
}

// B at the very end of the recording: the position never passes it while playing, the media ends.
TEST(LearningModel, ALoopEndingAtTheEndOfTheRecordingRepeatsWithItsGapAndCount) {
    // Runs once without a gap and once with a one-second gap.
    for (const int gap : {0, 1}) {
        SCOPED_TRACE(gap);
        FakeMediaPlayer player;
        LearningModel model(player);
        player.setDuration(10000);
        model.setLoopGapSeconds(gap);
        model.setLoopCount(2);
        player.changeState(MediaPlayer::Playing);
        model.setLoop(6000, 10000);
        player.calls.clear();
        // 9980 is short of B at 10000; the player then ends the media and stops, as at the true
        // end of a recording.
        player.reachPosition(9980);
        player.changeState(MediaPlayer::MediaEnded);
        player.changeState(MediaPlayer::Stopped);
        ASSERT_TRUE(test::waitUntil([&] { return player.calls.contains("play"); }, 3000));
        // With a gap the model pauses before seeking back to A; without one it seeks and plays at
        // once.
        EXPECT_EQ(player.calls, gap ? (QStringList{"pause", "position 6000", "play"})
                                    : (QStringList{"position 6000", "play"}));
        EXPECT_TRUE(model.looping()) << "the second of two passes is to come";
        player.changeState(MediaPlayer::Playing);
        player.reachPosition(9990);
        player.changeState(MediaPlayer::MediaEnded);
        // Reaching the end a second time spends the count of 2.
        EXPECT_FALSE(model.looping()) << "two passes done";
    }
}

TEST(LearningModel, ClearingTheLoopDuringItsGapPlaysOn) {
    FakeMediaPlayer player;
    LearningModel model(player);
    player.changeState(MediaPlayer::Playing);
    // A five-second gap leaves time to clear the loop while still inside it.
    model.setLoopGapSeconds(5);
    model.setLoopCount(0);
    model.setLoop(1000, 3000);
    player.reachPosition(3010);
    player.changeState(MediaPlayer::Paused);
    player.calls.clear();
    model.clearLoop();
    // Clearing inside the gap resumes playing at once with play alone, no seek.
    EXPECT_EQ(player.calls, QStringList{"play"});
    EXPECT_FALSE(model.looping());
    // Once the loop is gone nothing is paused, so a second clear makes no calls.
    model.clearLoop(); // outside a gap, clearing changes nothing of the playing
    EXPECT_EQ(player.calls, QStringList{"play"});
}

// A set alone moves alone; B moves only in a loop; A moved in the pause between passes plays the
// next pass from it at once.
TEST(LearningModel, NudgingAAndBBeforeTheLoopAndInItsGap) {
    FakeMediaPlayer player;
    LearningModel model(player);
    player.setDuration(60000);
    player.changeState(MediaPlayer::Playing);
    player.reachPosition(50);
    model.setLoopStart();
    // A at 50 nudged back by 100 stops at 0.
    model.nudgeLoopStart(-100);
    EXPECT_EQ(model.loopStart(), 0) << "not before the start";
    // With no B yet, nudging B does nothing and moves no player.
    model.nudgeLoopEnd(100);
    EXPECT_FALSE(model.loopEnd().has_value());
    EXPECT_TRUE(player.calls.isEmpty()) << player.calls.join(", ").toStdString();

    model.setLoopGapSeconds(5);
    model.setLoopCount(0);
    model.setLoop(1000, 3000);
    // Reaching exactly 3000, B itself, already ends the pass and pauses for the gap.
    player.reachPosition(3000);
    ASSERT_EQ(player.calls.last(), QStringLiteral("pause"));
    player.changeState(MediaPlayer::Paused);
    player.calls.clear();
    // Moving A inside the gap ends it at once: the next pass plays from the new A at 1100.
    model.nudgeLoopStart(100);
    EXPECT_EQ(player.calls, (QStringList{"position 1100", "play"}));
    EXPECT_EQ(model.loopText(), QStringLiteral("复读 A 0:01.1 – B 0:03.0"));
}
