// SPDX-License-Identifier: GPL-3.0-or-later
// A later start of the program hands over to this one: its window comes to the front, and what
// it was asked to open opens here.
#include "app/ui/offline_window.h"
#include "player/ui/player_window.h"
#include "program_fixture.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace quillora;
using quillora::test::waitUntil;

namespace {
class SecondStart : public test::ProgramFixture {};
} // namespace

TEST_F(SecondStart, BringsTheTrayWindowBackFromTheNotificationArea) {
    MainWindow& main = start(true);
    main.showMinimized();
    ASSERT_FALSE(main.isVisible());
    windows->bringToFront();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(windows->tray().mainSlot.icon, nullptr);

    // The player window has taken the notification-area slot: it is the window in use.
    PlayerWindow& player = windows->playerWindow();
    player.show();
    player.showMinimized();
    ASSERT_TRUE(player.isMinimized());
    windows->bringToFront();
    EXPECT_TRUE(player.isVisible());
    EXPECT_FALSE(player.isMinimized());
    EXPECT_FALSE(main.isMinimized());
}

TEST_F(SecondStart, OfflineTheOfflineWindowComesForwardNotTheHiddenMainWindow) {
    MainWindow& main = start(false);
    OfflineWindow& offline = windows->offlineWindow();
    ASSERT_TRUE(offline.isVisible());
    windows->bringToFront();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &offline; }));
}

// The desktop's "open with" starts the program with a sound file: the running copy plays it.
TEST_F(SecondStart, ASoundFileItNamesIsPlayedHere) {
    start(true);
    QTemporaryDir folder;
    const QString file = folder.filePath("lesson.wav");
    QFile wave(file);
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.write(test::toneWav(440, 1));
    wave.close();
    windows->laterStart({file});
    ASSERT_TRUE(windows->isPlayerWindowLoaded());
    EXPECT_TRUE(windows->playerWindow().isVisible());
    EXPECT_EQ(fake.mediaPlayer->url(), file);
    EXPECT_TRUE(fake.mediaPlayer->calls.contains("play"));
}
