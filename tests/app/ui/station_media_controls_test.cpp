// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's sound menu follows the station the main window's page plays: the page's own
// player on the private sound server, the media controls on a private session bus, and the
// desktop's side as a second connection to that bus.
#include "player/core/desktop_media_controls.h"
#include "program_fixture.h"
#include "support/session_bus.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

using namespace quillora;
using quillora::test::waitUntil;

namespace {
// The MPRIS bus name, object path and player interface the program's controls publish under.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.quillora");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Connection name for the desktop's side, so it is a second connection to the bus, separate from
// the program's sessionBus connection.
const QString kDesktop = QStringLiteral("desktop");

class StationMediaControls : public test::ProgramFixture {
protected:
    // Qt hands back an existing connection of the same name, so it is dropped here for the next
    // test to connect afresh to its own private bus.
    ~StationMediaControls() override { QDBusConnection::disconnectFromBus(kDesktop); }

    // A call from the desktop's side, answered while the program's event loop runs.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(arguments);
        const QDBusConnection desktop = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), kDesktop);
        // An async call plus waitUntil keeps this thread's event loop running, and that loop is
        // where the program's side answers; waitUntil's result is ignored, and callers judge the
        // reply's contents.
        QDBusPendingCall pending = desktop.asyncCall(message);
        waitUntil([&] { return pending.isFinished(); }, 5000);
        return pending.reply();
    }
    QVariant playerProperty(const QString& name) {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kPlayer, name});
        // An error reply, or none in time, carries no arguments; the null QVariant then simply
        // fails comparisons.
        if (reply.arguments().isEmpty())
            return {};
        // Properties.Get answers with one variant argument, which is unwrapped to the property
        // value.
        return reply.arguments().front().value<QDBusVariant>().variant();
    }
    QString shownTitle() {
        // Metadata is a string-to-variant map; without an xesam:title entry the title is an empty
        // string.
        return qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")))
            .value(QStringLiteral("xesam:title"))
            .toString();
    }

    test::PrivateSessionBus bus;
};
} // namespace

TEST_F(StationMediaControls, TheSoundMenuShowsThePagesStationAndItsStopStopsThePage) {
    ASSERT_TRUE(bus.running());
    // Handed to windows before start, so the started program reports to these controls.
    DesktopMediaControls controls(QDBusConnection::sessionBus(), [] {});
    ASSERT_TRUE(controls.publish());
    windows->setDesktopMediaControls(&controls);
    const QString station = QStringLiteral("英国BBC World Service");
    MainWindow& main = startWithToneStation(station, 660);
    // The monitor must be silent before listening, so any later sound comes from the station.
    ASSERT_LT(test::sourceLevel(test::kTestMonitor, 300), 0.001);
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));

    main.startListening(station);
    // Polled for up to 15 s; on failure the last title read is printed.
    EXPECT_TRUE(waitUntil([&] { return shownTitle() == station; }, 15000))
        << shownTitle().toStdString();
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    double level = 0;
    // The assignment inside the lambda keeps the last level read for the failure message.
    EXPECT_TRUE(waitUntil(
        [&] { return (level = test::sourceLevel(test::kTestMonitor, 250)) > 0.05; }, 8000))
        << "the station was not heard; last level " << level;

    // Stop sent from the desktop's side; its effect is checked as silence on the monitor, not from
    // the reply.
    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_TRUE(waitUntil(
        [&] { return (level = test::sourceLevel(test::kTestMonitor, 300)) < 0.001; }, 5000))
        << "the page still plays; level " << level;
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    // After Stop the sound menu no longer shows the station's title.
    EXPECT_NE(shownTitle(), station);
}
