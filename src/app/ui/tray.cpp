#include "app/ui/tray.h"

#include "platform/desktop_session.h"

#include <QSystemTrayIcon>

namespace quillora {

TraySlot::TraySlot(QString tipText) : tip(std::move(tipText)) {}
TraySlot::~TraySlot() = default;

void TrayModule::AddTrayIcon(TraySlot& slot) {
    if (slot.icon || !slot.Window)
        return;
    slot.icon = std::make_unique<QSystemTrayIcon>(slot.Window->windowIcon());
    slot.icon->setToolTip(slot.tip);
    QObject::connect(slot.icon.get(), &QSystemTrayIcon::activated, slot.icon.get(),
                     [this, &slot](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             TrayWindowProc(slot, kTrayCallbackMessage, kLeftButtonUp);
                         else if (reason == QSystemTrayIcon::Context)
                             TrayWindowProc(slot, kTrayCallbackMessage, kRightButtonUp);
                     });
    slot.icon->show();
}

void TrayModule::HideIfMinimized(TraySlot& slot) {
    if (slot.Window && slot.Window->isMinimized() && session_.hasNotificationArea())
        slot.Window->hide();
}

void TrayModule::RemoveTrayIcon(TraySlot& slot) {
    if (!slot.icon)
        return;
    slot.icon->hide();
    // The icon may be the sender of the click that removes it.
    slot.icon.release()->deleteLater();
}

void TrayModule::TrayWindowProc(TraySlot& slot, int message, int lParam) {
    if (message != kTrayCallbackMessage || !slot.Window)
        return;
    if (lParam == kLeftButtonUp && slot.Window->isMinimized()) {
        showSlotWindow(slot);
    } else if (lParam == kRightButtonUp && slot.Menu) {
        slot.Window->activateWindow();
        slot.Menu->popup(QCursor::pos());
    }
}

void TrayModule::showSlotWindow(TraySlot& slot) {
    RemoveTrayIcon(slot);
    if (!slot.Window)
        return;
    slot.Window->setWindowState(slot.Window->windowState() & ~Qt::WindowMinimized);
    slot.Window->show();
    slot.Window->activateWindow();
}

bool TrayModule::trayWindowMinimized() const {
    return MainTray.Window && MainTray.Window->isMinimized();
}

} // namespace quillora
