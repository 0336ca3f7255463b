// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_accessibility.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace quillora {

namespace {

// Long enough for a busy bus, short enough not to hold the start up when the bus hangs.
constexpr int kStatusTimeoutMs = 1000;

// Reads one boolean of org.a11y.Status through the standard Properties.Get call; an error, a
// timeout, an empty reply or a false value all give false.
bool statusSays(const QDBusConnection& sessionBus, const QString& property) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << property;
    // With autostart off, the call fails instead of launching the accessibility bus when it is not
    // running, and that failure counts as false.
    get.setAutoStartService(false);
    const QDBusMessage reply = sessionBus.call(get, QDBus::Block, kStatusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

bool desktopWantsAccessibility(const QDBusConnection& sessionBus) {
    if (qEnvironmentVariableIntValue("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != 0)
        return true;
    // Evaluation short-circuits: a disconnected bus answers false without any call, and IsEnabled
    // is asked only when ScreenReaderEnabled is not true, so there are at most two waits of up to
    // one second each.
    return sessionBus.isConnected() &&
           (statusSays(sessionBus, QStringLiteral("ScreenReaderEnabled")) ||
            statusSays(sessionBus, QStringLiteral("IsEnabled")));
}

} // namespace quillora
