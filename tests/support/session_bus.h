// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace quillora::test {

// A private session bus at the address the test's isolation gave the program, ended by its own
// process id when the test ends.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool running() const { return daemon_.state() == QProcess::Running && connected_; }

private:
    QProcess daemon_;
    bool connected_ = false;
};

// A notification server on the private bus that keeps what it was asked to show.
class FixtureNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    FixtureNotificationServer();
    ~FixtureNotificationServer() override;
    bool registered() const { return registered_; }

    struct Shown {
        QString summary;
        QString body;
    };
    QList<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    QDBusConnection connection_;
    bool registered_ = false;
};

} // namespace quillora::test
