// SPDX-License-Identifier: GPL-3.0-or-later
// The logind power control against a small fake logind on a private bus: never the system bus.
#include "platform/power_control.h"
#include "shutdown/core/exit_window.h"
#include "support/wait.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

// The methods of logind's manager the program calls, recording each call. As under GNOME, the
// program runs outside any session: logind knows no session by its process.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Calls from the manager and from both sessions are appended in arrival order, so one list
    // shows the order across objects.
    QStringList calls;
    // This is the read end of the pipe made in Inhibit, or -1 until Inhibit has run.
    int inhibitorEnd = -1; // the end logind keeps: it reads EOF once the program lets go
    // The sessions GetSession knows by name ("auto": the one it picks for the caller).
    QMap<QString, QString> sessions = {{"c2", "/org/freedesktop/login1/session/c2"},
                                       {"auto", "/org/freedesktop/login1/session/_31"}};
    // When set, PowerOff still records its call but answers with logind's
    // interactive-authorization error.
    bool refusePowerOff = false;

public Q_SLOTS:
    QString CanPowerOff() {
        calls << "CanPowerOff";
        return QStringLiteral("yes");
    }
    QString CanReboot() {
        calls << "CanReboot";
        return QStringLiteral("yes");
    }
    // The interactive flag is written as a number, so a non-interactive call is recorded as
    // "PowerOff 0".
    void PowerOff(bool interactive) {
        calls << QStringLiteral("PowerOff %1").arg(interactive);
        if (refusePowerOff)
            sendErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                QStringLiteral("Interactive authentication required."));
    }
    void Reboot(bool interactive) { calls << QStringLiteral("Reboot %1").arg(interactive); }
    // Always answers NoSessionForPID, so the program cannot find its session through its own
    // process. With QDBusContext, the error reply replaces the returned value.
    QDBusObjectPath GetSessionByPID(uint) {
        calls << QStringLiteral("GetSessionByPID");
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                       QStringLiteral("PID does not belong to any known session"));
        return {};
    }
    // A name missing from sessions gets NoSuchSession; the tests remove names from the map to make
    // a session vanish.
    QDBusObjectPath GetSession(const QString& name) {
        calls << QStringLiteral("GetSession ") + name;
        if (!sessions.contains(name)) {
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                           QStringLiteral("No session '%1' known").arg(name));
            return {};
        }
        return QDBusObjectPath(sessions.value(name));
    }
    // Hands the caller the write end of a new pipe and keeps the read end. The read end is made
    // non-blocking so the test can poll it: read gives -1 while any write end is open and nothing
    // was written, and 0 once every write end is closed. QDBusUnixFileDescriptor duplicates the
    // descriptor, so closing ends[1] here leaves the program's copy as the only write end.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString&,
                                    const QString& mode) {
        calls << QStringLiteral("Inhibit %1 %2 %3").arg(what, who, mode);
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        inhibitorEnd = ends[0];
        ::fcntl(inhibitorEnd, F_SETFL, O_NONBLOCK);
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }

Q_SIGNALS:
    // Exported through ExportAllSignals, so emitting it in a test broadcasts it on the private
    // bus.
    void PrepareForShutdown(bool start);
};

// A session object whose Terminate is recorded into the manager's call list under the session's
// name.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    FakeSession(QStringList& calls, QString name) : calls_(calls), name_(std::move(name)) {}
public Q_SLOTS:
    void Terminate() { calls_ << "Terminate " + name_; }

private:
    // A reference to the manager's list, so the manager must outlive every session; the fixture
    // declares logind before both sessions.
    QStringList& calls_;
    QString name_;
};

class LogindPower : public ::testing::Test {
protected:
    // Starts a private dbus-daemon that prints its address on standard output, waiting up to 10
    // seconds for that line. It then claims logind's name on a connection called "fake-logind" and
    // exports the manager and both sessions. Their paths match the values in FakeLogind::sessions,
    // so a path returned by GetSession leads to a live object.
    void SetUp() override {
        bus.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(bus.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return bus.canReadLine(); }, 10000));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        // The connection is named so that TearDown can drop it by the same name.
        QDBusConnection service = QDBusConnection::connectToBus(address, "fake-logind");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                           QDBusConnection::ExportAllSlots |
                                               QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1/session/_31"),
                                           &displaySession, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1/session/c2"),
                                           &namedSession, QDBusConnection::ExportAllSlots));
    }
    // Both named connections are dropped before the daemon goes, so neither is left pointing at a
    // dead bus.
    void TearDown() override {
        QDBusConnection::disconnectFromBus("fake-logind");
        QDBusConnection::disconnectFromBus("program");
        // The private bus is ended by its own process id.
        ::kill(static_cast<pid_t>(bus.processId()), SIGTERM);
        bus.waitForFinished();
    }
    // Every call connects under the same name "program", which Qt resolves to the one existing
    // connection once it is open.
    QDBusConnection programBus() { return QDBusConnection::connectToBus(address, "program"); }

    QProcess bus;
    QString address;
    FakeLogind logind;
    // Both sessions are initialised after logind, in declaration order, so logind.calls already
    // exists when they bind to it.
    FakeSession displaySession{logind.calls, "_31"};
    FakeSession namedSession{logind.calls, "c2"};
};

} // namespace

// With force set, each action is expected to ask logind one question and then act with interactive
// false. Log off asks GetSession for "auto" and terminates the session at the returned path _31.
// GetSessionByPID is never expected, because its reply would always be an error.
TEST_F(LogindPower, EachActionAsksItsOwnQuestionAndReachesLogindWithoutAskingAnyone) {
    LogindPowerControl power(programBus(), QString());
    shutdownComputer(power, true);
    // D-Bus calls arrive asynchronously, so the test waits for both calls before comparing the
    // list.
    ASSERT_TRUE(waitUntil([&] { return logind.calls.size() == 2; }));
    EXPECT_EQ(logind.calls, (QStringList{"CanPowerOff", "PowerOff 0"}));

    logind.calls.clear();
    restartComputer(power, true);
    ASSERT_TRUE(waitUntil([&] { return logind.calls.size() == 2; }));
    EXPECT_EQ(logind.calls, (QStringList{"CanReboot", "Reboot 0"}));

    logind.calls.clear();
    logOffUser(power, true);
    ASSERT_TRUE(waitUntil([&] { return logind.calls.size() == 2; }));
    EXPECT_EQ(logind.calls, (QStringList{"GetSession auto", "Terminate _31"}));
}

// The three cases are a named session that exists, a named session that is gone, where logind's
// own pick "auto" is tried next, and no name with no "auto" left, which ends in exactly one
// reported failure.
TEST_F(LogindPower, LogOffFindsTheSessionOutsideItAndSaysWhenThereIsNone) {
    struct Case {
        QString sessionId;
        QStringList knownSessions;
        QStringList calls;
        bool failed;
    };
    const Case cases[] = {
        {"c2", {"c2", "auto"}, {"GetSession c2", "Terminate c2"}, false},
        // A session named by an older environment is gone: logind's own pick.
        {"c7", {"c2", "auto"}, {"GetSession c7", "GetSession auto", "Terminate _31"}, false},
        {"", {"c2"}, {"GetSession auto"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sessionId.toStdString());
        logind.calls.clear();
        // The fixture's logind lives across all cases, so removals add up. The cases only ever
        // narrow the known names: c2 and auto, then c2 and auto, then c2. keys() returns a copy,
        // so removing entries inside the loop is allowed.
        for (const QString& name : logind.sessions.keys())
            if (!c.knownSessions.contains(name))
                logind.sessions.remove(name);
        LogindPowerControl power(programBus(), c.sessionId);
        QStringList failures;
        power.onActionFailed([&](const QString& reason) { failures << reason; });
        logOffUser(power, true);
        const qsizetype expectedFailures = c.failed ? 1 : 0;
        // The wait covers both the calls and the failure count. The separate EXPECT_EQ lines below
        // then show which of the two differed if the wait ran out.
        EXPECT_TRUE(waitUntil(
            [&] { return logind.calls == c.calls && failures.size() == expectedFailures; }));
        EXPECT_EQ(logind.calls, c.calls);
        EXPECT_EQ(failures.size(), c.failed ? 1 : 0);
    }
}

// The message text of logind's error reply is expected to reach the failure callback unchanged.
TEST_F(LogindPower, ARefusedShutdownIsReportedWithLogindsReason) {
    logind.refusePowerOff = true;
    LogindPowerControl power(programBus(), QString());
    QStringList failures;
    power.onActionFailed([&](const QString& reason) { failures << reason; });
    shutdownComputer(power, true);
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{"Interactive authentication required."});

    // Nobody listening any more: the refusal is only written to standard error.
    power.onActionFailed({});
    shutdownComputer(power, true);
    // The second PowerOff must still reach logind even though nobody listens for its refusal.
    EXPECT_TRUE(waitUntil([&] { return logind.calls.count("PowerOff 0") == 2; }));
    // Waits half a second and expects that no second failure was delivered.
    EXPECT_FALSE(waitUntil([&] { return failures.size() > 1; }, 500));
}

// holdShutdown(true) is expected to ask logind for a delay inhibitor on shutdown under the name
// Quillora. When PrepareForShutdown(true) arrives, the shutdown callback runs once and the program
// then closes its descriptor.
TEST_F(LogindPower, AHoldDelaysShutdownsUntilTheRecordingIsSaved) {
    LogindPowerControl power(programBus(), QString());
    int saves = 0;
    power.onShutdownComing([&] { ++saves; });
    power.holdShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitorEnd >= 0; }));
    EXPECT_EQ(logind.calls, (QStringList{"Inhibit shutdown Quillora delay"}));
    char byte = 0;
    // A result of -1 from the non-blocking read means the write end is still open and no data has
    // been written.
    EXPECT_EQ(::read(logind.inhibitorEnd, &byte, 1), -1); // held: open, nothing written

    // Emitting the fake's signal broadcasts PrepareForShutdown on the private bus, as logind would
    // before a shutdown.
    Q_EMIT logind.PrepareForShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return saves == 1; }));
    // Let go once the recording is saved: logind reads the end of the descriptor.
    EXPECT_TRUE(waitUntil([&] { return ::read(logind.inhibitorEnd, &byte, 1) == 0; }));
    ::close(logind.inhibitorEnd);
}

namespace {

// A global, because a Qt message handler is a plain function pointer and cannot capture.
QStringList powerLines;

// Keeps only messages logged under the category "quillora.power" and ignores all others.
void keepPowerLines(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("quillora.power"))
        powerLines << message;
}

} // namespace

TEST(DryRunPower, WritesOneLinePerActionToThePowerLog) {
    powerLines.clear();
    // The previous handler is saved and restored before the comparison, so later output is handled
    // normally.
    const QtMessageHandler previous = qInstallMessageHandler(keepPowerLines);
    DryRunPowerControl power;
    shutdownComputer(power, true);
    restartComputer(power, true);
    logOffUser(power, false);
    qInstallMessageHandler(previous);
    // The unforced log off is expected without the "(forced)" suffix.
    EXPECT_EQ(powerLines, (QStringList{"power action: shutdown (forced)",
                                       "power action: restart (forced)", "power action: logoff"}));
}

#include "logind_power_test.moc"
