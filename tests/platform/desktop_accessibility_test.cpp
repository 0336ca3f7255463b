// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the desktop wants the program's contents offered to a screen reader, read from the
// accessibility bus's status on a private session bus.
#include "platform/desktop_accessibility.h"
#include "support/session_bus.h"

#include <QDBusConnection>
#include <QThread>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The accessibility bus's status as the desktop's bus launcher publishes it. It answers from a
// thread of its own, as another process would, while the question waits for the answer.
class AccessibilityStatus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled MEMBER isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled MEMBER screenReaderEnabled)
public:
    // Exported as MEMBER properties, so each D-Bus read sees the field's current value; the test
    // changes them between questions.
    bool isEnabled = false;
    bool screenReaderEnabled = false;
};

// Its own named connection owns org.a11y.Bus, apart from the program's sessionBus connection that
// asks.
const char* const kStatusConnection = "quillora-test-accessibility-status";

class DesktopAccessibilityTest : public ::testing::Test {
protected:
    // Started at construction so publish can move the status object onto it.
    DesktopAccessibilityTest() { thread_.start(); }
    // The status connection is dropped before the thread that answers on it stops.
    ~DesktopAccessibilityTest() override {
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kStatusConnection));
        thread_.quit();
        thread_.wait();
    }

    // Sets the status, moves it to the answering thread, and exports it at /org/a11y/bus under
    // org.a11y.Bus; true only when both the object and the service name register.
    bool publish(bool isEnabled, bool screenReaderEnabled) {
        status_.isEnabled = isEnabled;
        status_.screenReaderEnabled = screenReaderEnabled;
        status_.moveToThread(&thread_);
        QDBusConnection connection = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
            QString::fromLatin1(kStatusConnection));
        return connection.registerObject(QStringLiteral("/org/a11y/bus"), &status_,
                                         QDBusConnection::ExportAllProperties) &&
               connection.registerService(QStringLiteral("org.a11y.Bus"));
    }

    test::PrivateSessionBus bus_;
    QThread thread_;
    AccessibilityStatus status_;
};

} // namespace

TEST_F(DesktopAccessibilityTest, FollowsTheAccessibilityBusStatus) {
    ASSERT_TRUE(bus_.running());
    // Cleared so Qt's switch, from the environment or the other test, cannot make the answer true
    // regardless of the bus.
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    struct Case {
        bool isEnabled;
        bool screenReaderEnabled;
        bool wanted;
    };
    // Either flag alone is enough for the desktop to want accessibility; with both off it is not
    // wanted.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    QDBusConnection session = QDBusConnection::sessionBus();
    ASSERT_TRUE(session.isConnected());
    // Asked before publish, so no org.a11y.Bus service exists yet.
    EXPECT_FALSE(desktopWantsAccessibility(session)) << "no accessibility bus: none is started";
    ASSERT_TRUE(publish(false, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "IsEnabled " << c.isEnabled << ", ScreenReaderEnabled "
                                        << c.screenReaderEnabled);
        // Changed in place, with no new registration, because the properties are read at each
        // question.
        status_.isEnabled = c.isEnabled;
        status_.screenReaderEnabled = c.screenReaderEnabled;
        EXPECT_EQ(desktopWantsAccessibility(session), c.wanted);
    }
}

TEST_F(DesktopAccessibilityTest, QtsOwnSwitchIsEnoughWithoutABus) {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // A connection by that name was never made, so no bus can answer: the environment switch alone
    // must give true.
    EXPECT_TRUE(desktopWantsAccessibility(QDBusConnection(QStringLiteral("not connected"))));
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    // With the switch cleared and no bus, the answer is false.
    EXPECT_FALSE(desktopWantsAccessibility(QDBusConnection(QStringLiteral("not connected"))));
}

#include "desktop_accessibility_test.moc"
