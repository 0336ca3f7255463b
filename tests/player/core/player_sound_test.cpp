// SPDX-License-Identifier: GPL-3.0-or-later
// The player's logic on libmpv, heard on the private sound server's null sink.
#include "platform/mpv_media_player.h"
#include "player/core/learning_model.h"
#include "player/core/sentence_drill.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::waitUntil;

TEST(MediaPlayerSound, EachPlayStateChangeCarriesTheStateThePlayerTellsFromThen) {
    QTemporaryDir folder;
    const QString path = folder.filePath("tone.wav");
    ASSERT_TRUE(test::writeToneFile(path, 660, 5, test::ToneFormat::Wav));
    MpvMediaPlayer player;
    QList<MediaPlayer::PlayState> told;
    QObject::connect(&player, &MediaPlayer::playStateChanged, [&](MediaPlayer::PlayState state) {
        EXPECT_EQ(state, player.playState());
        told << state;
    });
    player.setUrl(path);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.position() > 300; }));
    player.pause();
    player.stop();
    // The stop may come before mpv has opened the file: the states told are the intents in turn.
    ASSERT_TRUE(waitUntil([&] { return told.contains(MediaPlayer::Stopped); }));
    EXPECT_TRUE(told.contains(MediaPlayer::Playing));
    EXPECT_TRUE(told.contains(MediaPlayer::Paused));
    EXPECT_EQ(told.last(), MediaPlayer::Stopped);
}

namespace {

// A player on libmpv with a tone recording open and playing.
class PlayingTone : public ::testing::Test {
protected:
    bool start(double seconds) {
        const QString path = folder.filePath("tone.wav");
        if (!test::writeToneFile(path, 660, seconds, test::ToneFormat::Wav))
            return false;
        player.setUrl(path);
        player.play();
        return waitUntil([&] { return player.duration() > 0 && player.position() > 200; });
    }
    bool stateBecomes(MediaPlayer::PlayState state) {
        return waitUntil([&] { return player.playState() == state; });
    }

    QTemporaryDir folder;
    MpvMediaPlayer player;
};

} // namespace

// Scanned to the end the recording stops there; scanning back from the end and playing goes on
// from where the scan stands, not from the start.
TEST_F(PlayingTone, PlayAfterScanningBackFromTheEndGoesOnFromThere) {
    ASSERT_TRUE(start(6));
    player.fastForward();
    ASSERT_TRUE(stateBecomes(MediaPlayer::Stopped));
    player.fastReverse();
    const qint64 end = player.duration();
    ASSERT_TRUE(waitUntil([&] { return player.position() < end - 1500; }));
    player.play();
    ASSERT_TRUE(stateBecomes(MediaPlayer::Playing));
    const qint64 from = player.position();
    EXPECT_GT(from, 1000) << "playing started over at the beginning";
    ASSERT_TRUE(waitUntil([&] { return player.position() > from + 200; }));
}

// B at the recording's very end: each pass ends with the media, and the next starts at A.
TEST_F(PlayingTone, ALoopToTheEndOfTheRecordingRepeats) {
    ASSERT_TRUE(start(3));
    LearningModel learning(player);
    learning.setLoopCount(2);
    learning.setLoop(1500, player.duration());
    int restarts = 0;
    qint64 last = player.position();
    QObject::connect(&player, &MediaPlayer::positionChanged, [&](qint64 ms) {
        if (ms < last - 800)
            ++restarts;
        last = ms;
    });
    ASSERT_TRUE(waitUntil([&] { return restarts >= 1; }, 15000)) << "played once and stopped";
    EXPECT_TRUE(learning.looping());
    ASSERT_TRUE(waitUntil([&] { return !learning.looping(); }, 15000));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(stateBecomes(MediaPlayer::Stopped)) << "after its passes, the recording ends";
}

// 逐句精听 on libmpv: each sentence twice, then the next, to the end.
TEST_F(PlayingTone, TheSentenceDrillPlaysEachSentenceItsCountOfTimesToTheEnd) {
    ASSERT_TRUE(start(4));
    LearningModel learning(player);
    SoundMap map;
    map.sentences = {{300, 1200}, {1500, 2400}, {2700, 3600}};
    learning.setSoundMap(map);
    learning.setLoopCount(2);
    SentenceDrill drill(learning, player);
    QList<int> drilled;
    QObject::connect(&drill, &SentenceDrill::sentenceChanged, [&](int index) { drilled << index; });
    int backs = 0;
    qint64 last = player.position();
    QObject::connect(&player, &MediaPlayer::positionChanged, [&](qint64 ms) {
        if (ms < last - 500)
            ++backs;
        last = ms;
    });
    player.setPosition(0);
    drill.start();
    ASSERT_TRUE(drill.active());
    ASSERT_TRUE(waitUntil([&] { return !drill.active(); }, 30000));
    EXPECT_EQ(drilled, (QList<int>{0, 1, 2, -1}));
    EXPECT_EQ(backs, 3) << "each sentence once again";
    EXPECT_TRUE(stateBecomes(MediaPlayer::Paused));
}
