// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "product/titles.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

namespace quillora {

class DesktopSession;

// One notification-area icon and the window it stands for.
struct TraySlot {
    explicit TraySlot(QString tipText);
    ~TraySlot();

    QPointer<QWidget> window;
    QPointer<QMenu> menu;
    QString tip;
    std::unique_ptr<QSystemTrayIcon> icon;
};

// The two notification-area slots of the program.
class TrayModule {
public:
    explicit TrayModule(const DesktopSession& session) : session_(session) {}

    TraySlot mainSlot{kShortTitle};
    TraySlot shutdownSlot{kShortTitle + QStringLiteral("定时关机")};

    // Shows the slot's icon, once; a second call while it is shown changes nothing.
    void showIcon(TraySlot& slot);
    // Hides a minimised slot window; where the desktop has no notification area the window stays
    // minimised on the task bar, since a hidden window without an icon could not be reached.
    void hideIfMinimized(TraySlot& slot);
    void removeIcon(TraySlot& slot);
    // A click on the slot's icon: a left click restores a minimised window, a right click opens
    // the slot's menu. Other activations change nothing.
    void iconActivated(TraySlot& slot, QSystemTrayIcon::ActivationReason reason);
    // The tray menu's "显示": the slot's window back in the normal state, with the focus.
    void showSlotWindow(TraySlot& slot);

    // TrayWindow: the window of mainSlot.
    QWidget* trayWindow() const { return mainSlot.window; }
    bool trayWindowMinimized() const;

private:
    const DesktopSession& session_;
};

} // namespace quillora
