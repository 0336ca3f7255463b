// SPDX-License-Identifier: GPL-3.0-or-later
// The player's logic on libmpv, heard on the private sound server's null sink.
#include "platform/mpv_media_player.h"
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
