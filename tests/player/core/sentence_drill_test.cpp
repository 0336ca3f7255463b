// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"
#include "player/core/learning_model.h"
#include "player/core/sentence_drill.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace quillora;
using fakes::FakeMediaPlayer;
using quillora::test::waitUntil;

namespace {

// Each test starts from a fake player already playing a 9 s recording mapped into three sentences:
// 0.5–2 s, 2.6–4 s and 4.5–9 s, the last ending exactly at the duration set below.
class SentenceDrillTest : public ::testing::Test {
protected:
    SentenceDrillTest() {
        SoundMap map;
        map.sentences = {{500, 2000}, {2600, 4000}, {4500, 9000}};
        learning.setSoundMap(map);
        player.setDuration(9000);
        player.changeState(MediaPlayer::Playing);
    }
    // The starts of the sentences played since the last look.
    QStringList seeks() {
        // The filter matches every call containing "position ", and clearing the list afterwards
        // means each call of seeks() returns only the seeks made since the previous one.
        QStringList found = player.calls.filter(QStringLiteral("position "));
        player.calls.clear();
        return found;
    }
    // Plays on to the end of the sentence being drilled, and waits for what follows it.
    bool playToEndOfSentence() {
        // The count is taken before the position moves, so the wait below can tell that at least
        // two calls came after the sentence's end.
        const int before = static_cast<int>(player.calls.size());
        // Indexes the sentences with the drill's current sentence, so it needs an active drill; at
        // -1 the index would be out of range.
        player.reachPosition(learning.sentences()[drill.sentence()].endMs);
        return waitUntil(
            [&] { return player.calls.size() > before + 1 || drill.waiting() || !drill.active(); });
    }

    // The members are built in this order, so the player exists before the learning model takes it
    // and both exist before the drill.
    FakeMediaPlayer player;
    LearningModel learning{player};
    SentenceDrill drill{learning, player};
};

} // namespace

TEST_F(SentenceDrillTest, EachSentencePlaysItsCountOfTimesThenTheNextToTheEnd) {
    const struct {
        int count;
        int gapSeconds;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        learning.setLoopCount(c.count);
        learning.setLoopGapSeconds(c.gapSeconds);
        // The fixture is shared by the cases, so each one moves back before the first sentence and
        // forgets the previous case's calls.
        player.reachPosition(0);
        player.calls.clear();
        drill.start();
        ASSERT_TRUE(drill.active());
        QStringList expected;
        // With a count of 2 this expects 500, 500, 2600, 2600, 4500, 4500.
        for (const char* start : {"500", "2600", "4500"})
            for (int time = 0; time < c.count; ++time)
                expected << QStringLiteral("position ") + QString::fromLatin1(start);
        QStringList played = seeks();
        while (drill.active()) {
            ASSERT_TRUE(playToEndOfSentence());
            played += seeks();
            // Stops the loop if the drill seeks more often than expected instead of ending.
            ASSERT_LE(played.size(), expected.size());
        }
        EXPECT_EQ(played, expected);
        EXPECT_EQ(drill.sentence(), -1);
    }
}

TEST_F(SentenceDrillTest, StoppingAfterEachSentenceWaitsForContinue) {
    learning.setLoopCount(2);
    drill.setStopAfterEach(true);
    // 3000 lies in 2600–4000, so the drill begins with sentence 1.
    player.reachPosition(3000); // in the second sentence
    player.calls.clear();
    drill.start();
    EXPECT_EQ(drill.sentence(), 1);
    ASSERT_TRUE(playToEndOfSentence());
    EXPECT_FALSE(drill.waiting()) << "the second time is to come";
    ASSERT_TRUE(playToEndOfSentence());
    EXPECT_TRUE(drill.waiting());
    EXPECT_EQ(player.calls.last(), QStringLiteral("pause"));
    EXPECT_EQ(seeks(), (QStringList{"position 2600", "position 2600"}));
    // Lets 50 ms of events pass to show that nothing moves on while the drill waits.
    test::spin(50);
    EXPECT_TRUE(seeks().isEmpty()) << "went on without 继续";
    drill.continueDrill();
    EXPECT_FALSE(drill.waiting());
    EXPECT_EQ(drill.sentence(), 2);
    EXPECT_EQ(seeks(), QStringList{"position 4500"});
    drill.stop();
    EXPECT_FALSE(drill.active());
}

// The last sentence may end with the recording, whose end the position never passes.
TEST_F(SentenceDrillTest, TheEndOfTheRecordingEndsTheLastSentence) {
    learning.setLoopCount(2);
    player.reachPosition(5000);
    drill.start();
    player.calls.clear();
    // 8990 is short of the 9000 duration; the MediaEnded that follows is what ends the pass.
    player.reachPosition(8990);
    player.changeState(MediaPlayer::MediaEnded);
    // After the first pass the drill seeks back to the last sentence's start for its second pass.
    ASSERT_TRUE(waitUntil([&] { return player.calls.contains("position 4500"); }));
    player.changeState(MediaPlayer::Playing);
    player.reachPosition(8995);
    player.changeState(MediaPlayer::MediaEnded);
    EXPECT_TRUE(waitUntil([&] { return !drill.active(); }));
}
