// SPDX-License-Identifier: GPL-3.0-or-later
// The shadowing panel shows its session: which buttons work, the meter and what the round does.
#include "platform/fakes/fakes.h"
#include "player/core/shadowing_session.h"
#include "player/ui/shadowing_panel.h"
#include "support/widgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quillora;
using test::child;

namespace {

// The meter maps a level to decibels over the bottom 60 dB: 0.001 is -60 dB and reads 0, 0.01 is
// -40 dB and reads 20/60, so 33, and 0.1 is -20 dB and reads 67. Levels above 1.0 stay at 100, and
// levels below 0.001 stay at 0.
TEST(LevelMeter, ShowsDecibelsOverTheBottomSixty) {
    const struct {
        double level;
        int percent;
    } cases[] = {{0, 0}, {0.0005, 0}, {0.001, 0}, {0.01, 33}, {0.1, 67}, {1.0, 100}, {1.5, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(levelMeterPercent(c.level), c.percent) << c.level;
}

TEST(ShadowingPanelTest, TheButtonsMeterAndStatusFollowARound) {
    QTemporaryDir folder;
    fakes::FakeMediaPlayer player;
    fakes::FakeVoiceRecorder recorder;
    ShadowingSession session(player, recorder);
    ShadowingPanel panel(session);
    auto* shadow = child<QToolButton>(&panel, "shadowSentence");
    auto* replay = child<QToolButton>(&panel, "replayAttempt");
    auto* stop = child<QToolButton>(&panel, "stopShadowing");
    auto* meter = child<QProgressBar>(&panel, "shadowingLevel");
    auto* status = child<QLabel>(&panel, "shadowingStatus");
    // Snapshots the three buttons in a fixed order (shadow, replay, stop), so each expectation
    // below reads in that order.
    const auto enabled = [&] {
        return QVector<bool>{shadow->isEnabled(), replay->isEnabled(), stop->isEnabled()};
    };
    EXPECT_EQ(shadow->accessibleName(), QStringLiteral("跟读"));
    EXPECT_EQ(enabled(), (QVector<bool>{false, false, false})); // no sentences yet

    // Shadowing becomes possible only once the session has both a recording and at least one
    // sentence.
    session.setRecording(folder.filePath(QStringLiteral("lesson.mp3")), {});
    session.setSentences({{1000, 3000}});
    EXPECT_EQ(enabled(), (QVector<bool>{true, false, false}));

    shadow->click();
    EXPECT_EQ(player.calls.last(), QStringLiteral("play"));
    EXPECT_EQ(enabled(), (QVector<bool>{true, false, true}));
    EXPECT_EQ(status->text(), session.statusText());
    EXPECT_FALSE(status->text().isEmpty());
    // 3000 ms is the single sentence's end.
    player.reachPosition(3000);
    recorder.reportLevel(0.1);
    EXPECT_EQ(meter->value(), 67);
    // The finished recording drops the meter back to 0 and enables replay.
    recorder.finishRecording();
    EXPECT_EQ(meter->value(), 0);
    EXPECT_EQ(enabled(), (QVector<bool>{true, true, true}));

    stop->click();
    EXPECT_EQ(session.step(), ShadowingSession::Step::Idle);
    EXPECT_EQ(enabled(), (QVector<bool>{true, true, false}));
    EXPECT_TRUE(status->text().isEmpty());
    // Replay still works from Idle, because the attempt recorded earlier is kept after stop.
    replay->click();
    EXPECT_EQ(session.step(), ShadowingSession::Step::ReplayingSentence);
}

} // namespace
