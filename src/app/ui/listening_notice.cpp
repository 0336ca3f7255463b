// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/listening_notice.h"

#include "app/ui/tray.h"
#include "product/titles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace quillora {

namespace {

// Long enough to be read; the recorder's panels come back afterwards.
constexpr int kMessageMs = 30000;
// Shorter than the 30-second status bar message; it is used for both the tray balloon and the
// D-Bus timeout.
constexpr int kNotificationMs = 10000;

} // namespace

QString cannotListenText(const QString& name, const QString& reason) {
    return QStringLiteral("无法收听：%1（%2）").arg(name, reason);
}

void DesktopNotifier::notify(const QString& title, const QString& text) {
    QSystemTrayIcon* icon = tray_.mainSlot.icon.get();
    // The balloon is used only when the main slot has an icon, the icon is visible and the
    // platform supports messages; in every other case the notification goes over D-Bus.
    if (icon && icon->isVisible() && QSystemTrayIcon::supportsMessages()) {
        icon->showMessage(title, text, QSystemTrayIcon::Warning, kNotificationMs);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The arguments follow Notify's order in the notification spec: app name, replaces-id 0 for a
    // new notification, icon name, summary, body, no actions, no hints, timeout in milliseconds.
    call << kShortTitle << quint32(0) << QStringLiteral("dialog-warning") << title << text
         << QStringList() << QVariantMap() << qint32(kNotificationMs);
    // No answer is awaited: a desktop without the service simply shows nothing.
    QDBusConnection::sessionBus().asyncCall(call);
}

ListeningNotice::ListeningNotice(QStatusBar& statusBar, DesktopNotifier notifier, QObject* parent)
    : QObject(parent), statusBar_(statusBar), notifier_(notifier) {}

void ListeningNotice::cannotListen(const QString& name, const QString& reason) {
    const QString text = cannotListenText(name, reason);
    // The message clears itself after kMessageMs.
    statusBar_.showMessage(text, kMessageMs);
    // The desktop notification carries the same text as the status bar, under the short program
    // title.
    notifier_.notify(kShortTitle, text);
}

void ListeningNotice::pageReloading() {
    // Shown until pageReloaded replaces it or kMessageMs runs out.
    statusBar_.showMessage(QStringLiteral("电台网页意外关闭，正在重新载入……"), kMessageMs);
}

void ListeningNotice::pageReloaded() {
    statusBar_.showMessage(QStringLiteral("电台网页已重新载入"), kMessageMs);
}

} // namespace quillora
