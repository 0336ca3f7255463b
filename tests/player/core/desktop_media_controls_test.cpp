// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media controls on a private session bus of the test's own.
#include "platform/fakes/fakes.h"
#include "player/core/desktop_media_controls.h"
#include "player/core/learning_model.h"
#include "support/wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <gtest/gtest.h>

using namespace quillora;
using fakes::FakeMediaPlayer;

namespace {

// These are the MPRIS bus name, object path and player interface that the desktop's side
// addresses.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.quillora");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class DesktopMediaControlsTest : public ::testing::Test {
protected:
    DesktopMediaControlsTest() {
        // --nofork keeps the daemon a child of this process, so kill() in the destructor ends it.
        // --print-address=1 writes its address to standard output.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        // If no address arrives within 5 s, address stays empty and each case stops at its first
        // assertion.
        test::waitUntil([&] { return bus.canReadLine(); }, 5000);
        address = QString::fromUtf8(bus.readLine().trimmed());
        SoundMap map;
        // The sentences start at 0, 2000 and 4000 ms. Next and Previous move between these starts.
        map.sentences = {{0, 1000}, {2000, 3000}, {4000, 5000}};
        learning.setSoundMap(map);
        player.setDuration(6000);
    }
    ~DesktopMediaControlsTest() override {
        // Both named connections are dropped before the daemon they use is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        bus.kill(); // the daemon this test started, by its own process
        bus.waitForFinished();
    }
    QDBusConnection connection(const QString& name) {
        // The name tells the program's side from the desktop's side. Both connect to the same
        // private bus.
        return QDBusConnection::connectToBus(address, name);
    }
    // A call from the desktop's side, answered while the program's event loop runs.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(arguments);
        // A blocking call would stop this thread's event loop, and that loop must run for the
        // program's side to answer. So the call is sent asynchronously and waited on.
        QDBusPendingCall pending = connection(QStringLiteral("desktop")).asyncCall(message);
        test::waitUntil([&] { return pending.isFinished(); }, 5000);
        return pending.reply();
    }
    QVariant property(const QString& interface, const QString& name) {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interface, name});
        // An error reply has no arguments, so an invalid QVariant is returned in that case.
        if (reply.arguments().isEmpty())
            return {};
        // Properties.Get answers with the value wrapped in a D-Bus variant, which is unwrapped
        // here.
        return reply.arguments().front().value<QDBusVariant>().variant();
    }
    QVariant playerProperty(const QString& name) { return property(kPlayer, name); }

    QProcess bus;
    QString address;
    FakeMediaPlayer player;
    LearningModel learning{player};
};

} // namespace

TEST_F(DesktopMediaControlsTest, TheDesktopDrivesThePlayerAndItsSentences) {
    ASSERT_FALSE(address.isEmpty()) << "no private session bus";
    DesktopMediaControls controls(connection(QStringLiteral("program")), [] {});
    ASSERT_TRUE(controls.publish());
    EXPECT_EQ(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")),
              QStringLiteral("岚舟英语听力收音机"));
    // Before attachPlayer, the controls do not offer play.
    EXPECT_EQ(playerProperty(QStringLiteral("CanPlay")), false) << "no player yet";
    controls.attachPlayer(player, learning);
    player.setUrl(QStringLiteral("/recordings/lesson one.wav"));
    player.changeState(MediaPlayer::Playing);

    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")), QStringLiteral("lesson one.wav"));
    // MPRIS lengths are in microseconds: 6000 ms becomes 6000000.
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 6000000);

    player.calls.clear();
    call(kPlayer, QStringLiteral("PlayPause"));
    call(kPlayer, QStringLiteral("Pause"));
    call(kPlayer, QStringLiteral("Play"));
    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_EQ(player.calls, (QStringList{"pause", "pause", "play", "stop"}));

    player.calls.clear();
    player.changeState(MediaPlayer::Playing);
    // At 2500 ms, Next goes to the sentence starting at 4000. Previous then lands on 2000.
    player.reachPosition(2500);
    call(kPlayer, QStringLiteral("Next"));
    EXPECT_EQ(player.calls, QStringList{"position 4000"});
    call(kPlayer, QStringLiteral("Previous"));
    EXPECT_EQ(player.calls.last(), QStringLiteral("position 2000"));
    // Seek is relative and in microseconds: 1500000 µs is 1500 ms, and 2000 + 1500 = 3500.
    call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(1500000))});
    EXPECT_EQ(player.calls.last(), QStringLiteral("position 3500"));
    EXPECT_EQ(playerProperty(QStringLiteral("Position")).toLongLong(), 3500000);

    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {kPlayer, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(0.75))});
    EXPECT_DOUBLE_EQ(player.rate(), 0.75);
}

// A rate between the learner's speeds is one 语速 can show; a seek out of the recording goes to
// its start or on to the next sentence; the desktop finds the program by its desktop file's id.
TEST_F(DesktopMediaControlsTest, RatesAndSeeksOutOfRangeLandWhereThePlayerCanShowThem) {
    ASSERT_FALSE(address.isEmpty()) << "no private session bus";
    DesktopMediaControls controls(connection(QStringLiteral("program")), [] {});
    ASSERT_TRUE(controls.publish());
    controls.attachPlayer(player, learning);
    EXPECT_EQ(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("DesktopEntry")),
              QStringLiteral("org.quillora.Quillora"));
    player.setUrl(QStringLiteral("/recordings/lesson one.wav"));
    player.changeState(MediaPlayer::Playing);
    const struct {
        double asked;
        double speed;
    } rates[] = {{0.87, 0.9}, {1.1, 1.0}, {0.52, 0.5}, {1.5, 1.5}};
    for (const auto& r : rates) {
        call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {kPlayer, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(r.asked))});
        EXPECT_DOUBLE_EQ(player.rate(), r.speed) << r.asked;
        EXPECT_TRUE(learningSpeeds().contains(learning.speed())) << r.asked;
    }

    player.reachPosition(2500);
    player.calls.clear();
    // Going back 10 s from 2500 ms would give -7500. The seek stops at 0 instead.
    call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(-10000000))});
    EXPECT_EQ(player.calls, QStringList{"position 0"});
    // Going forward 60 s would pass the 6000 ms length. The seek goes to the next sentence's
    // start, 2000, instead.
    call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(60000000))});
    EXPECT_EQ(player.calls.last(), QStringLiteral("position 2000")) << "the next sentence";
}

TEST_F(DesktopMediaControlsTest, AStationPlayingIsShownByNameAndStopStopsIt) {
    ASSERT_FALSE(address.isEmpty()) << "no private session bus";
    DesktopMediaControls controls(connection(QStringLiteral("program")), [] {});
    ASSERT_TRUE(controls.publish());
    controls.attachPlayer(player, learning);
    int stops = 0;
    // The function given here is what Stop calls while the station plays, in place of the
    // recordings' player.
    controls.stationPlaying(QStringLiteral("英国BBC World Service"), [&] { ++stops; });
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")),
              QStringLiteral("英国BBC World Service"));
    player.calls.clear();
    call(kPlayer, QStringLiteral("Next"));
    call(kPlayer, QStringLiteral("Stop"));
    // Only Stop counted; Next did nothing while the station played.
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(player.calls.isEmpty()) << "the recordings' player is not the one playing";
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
}
