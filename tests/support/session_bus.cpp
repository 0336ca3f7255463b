// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session_bus.h"

#include "support/wait.h"

#include <QFile>
#include <QFileInfo>
#include <signal.h>

namespace quillora::test {

namespace {
// Used both to open the fixture's connection and, by name, to close it when the bus ends, so the
// two uses must keep the same name.
const char* const kFixtureConnection = "quillora-test-notifications";

// Drops as many leading characters as "unix:path=" has, so it yields the socket's file path only
// when the address has that form.
QString busPath() {
    return QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
        .mid(QStringLiteral("unix:path=").size());
}
} // namespace

PrivateSessionBus::PrivateSessionBus() {
    // With --nofork the daemon stays the very process QProcess started, so its state and process
    // id describe the bus itself. It listens at the address the environment already gives.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"),
                   QStringLiteral("--address=") +
                       QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"))});
    // True only when the process started and its socket file appeared within 5000 ms.
    connected_ =
        daemon_.waitForStarted() && waitUntil([] { return QFileInfo::exists(busPath()); }, 5000);
}

PrivateSessionBus::~PrivateSessionBus() {
    // The fixture's named connection is dropped before the daemon is ended.
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kFixtureConnection));
    if (daemon_.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(daemon_.processId()), SIGTERM);
        daemon_.waitForFinished(5000);
    }
    // Removes the socket file left at the bus address.
    QFile::remove(busPath());
}

FixtureNotificationServer::FixtureNotificationServer()
    : connection_(
          QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                        QString::fromLatin1(kFixtureConnection))) {
    // Short-circuits: false as soon as connecting, exporting the slots or claiming the service
    // name fails.
    registered_ = connection_.isConnected() &&
                  connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                             QDBusConnection::ExportAllSlots) &&
                  connection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FixtureNotificationServer::~FixtureNotificationServer() {
    connection_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

uint FixtureNotificationServer::Notify(const QString&, uint, const QString&, const QString& summary,
                                       const QString& body, const QStringList&, const QVariantMap&,
                                       int) {
    shown.append(Shown{summary, body});
    // The returned id is the count of notifications so far, so the first one gets 1.
    return static_cast<uint>(shown.size());
}

} // namespace quillora::test
