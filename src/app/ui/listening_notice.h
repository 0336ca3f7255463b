// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QStatusBar;

namespace quillora {

class TrayModule;

// A desktop notification: through the program's notification-area icon where it shows one,
// otherwise through the desktop's notification service (org.freedesktop.Notifications).
class DesktopNotifier {
public:
    explicit DesktopNotifier(TrayModule& tray) : tray_(tray) {}
    void notify(const QString& title, const QString& text);

private:
    TrayModule& tray_;
};

// Says that a station cannot be listened to: in the main window's status bar and as one desktop
// notification per start.
class ListeningNotice : public QObject {
    Q_OBJECT
public:
    ListeningNotice(QStatusBar& statusBar, DesktopNotifier notifier, QObject* parent = nullptr);

    void cannotListen(const QString& name, const QString& reason);
    // The status bar tells that the page is loaded again after its renderer ended.
    void pageReloading();
    void pageReloaded();

private:
    QStatusBar& statusBar_;
    DesktopNotifier notifier_;
};

// "无法收听：<name>（<reason>）"
QString cannotListenText(const QString& name, const QString& reason);

} // namespace quillora
