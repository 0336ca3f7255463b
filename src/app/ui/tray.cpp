// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/tray.h"

#include "platform/desktop_session.h"

#include <QSystemTrayIcon>

namespace quillora {

TraySlot::TraySlot(QString tipText) : tip(std::move(tipText)) {}
TraySlot::~TraySlot() = default;

void TrayModule::showIcon(TraySlot& slot) {
    // An existing icon or a window that is gone ends the call, so repeated calls never add a
    // second icon.
    if (slot.icon || !slot.window)
        return;
    slot.icon = std::make_unique<QSystemTrayIcon>(slot.window->windowIcon());
    slot.icon->setToolTip(slot.tip);
    QObject::connect(
        slot.icon.get(), &QSystemTrayIcon::activated, slot.icon.get(),
        [this, &slot](QSystemTrayIcon::ActivationReason reason) { iconActivated(slot, reason); });
    slot.icon->show();
}

void TrayModule::hideIfMinimized(TraySlot& slot) {
    if (slot.window && slot.window->isMinimized() && session_.hasNotificationArea())
        slot.window->hide();
}

void TrayModule::removeIcon(TraySlot& slot) {
    if (!slot.icon)
        return;
    slot.icon->hide();
    // The icon may be the sender of the click that removes it.
    slot.icon.release()->deleteLater();
}

void TrayModule::iconActivated(TraySlot& slot, QSystemTrayIcon::ActivationReason reason) {
    if (!slot.window)
        return;
    // A left click on a window that is not minimised changes nothing.
    if (reason == QSystemTrayIcon::Trigger && slot.window->isMinimized()) {
        showSlotWindow(slot);
    } else if (reason == QSystemTrayIcon::Context && slot.menu) {
        slot.window->activateWindow();
        slot.menu->popup(QCursor::pos());
    }
}

void TrayModule::showSlotWindow(TraySlot& slot) {
    // The icon goes first; the shown window has none until showIcon runs again.
    removeIcon(slot);
    if (!slot.window)
        return;
    // Only the minimised bit is cleared, so a maximised state is kept.
    slot.window->setWindowState(slot.window->windowState() & ~Qt::WindowMinimized);
    slot.window->show();
    slot.window->activateWindow();
}

bool TrayModule::trayWindowMinimized() const {
    return mainSlot.window && mainSlot.window->isMinimized();
}

} // namespace quillora
