#include "app/ui/tray.h"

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
                         if (reason == QSystemTrayIcon::Trigger && slot.Window &&
                             slot.Window->isMinimized())
                             restore(slot);
                         else if (reason == QSystemTrayIcon::Context && slot.Menu)
                             slot.Menu->popup(QCursor::pos());
                     });
    slot.icon->show();
}

void TrayModule::HideIfMinimized(TraySlot& slot) {
    if (slot.Window && slot.Window->isMinimized() && QSystemTrayIcon::isSystemTrayAvailable())
        slot.Window->hide();
}

void TrayModule::RemoveTrayIcon(TraySlot& slot) {
    if (!slot.icon)
        return;
    slot.icon->hide();
    // The icon may be the sender of the click that removes it.
    slot.icon.release()->deleteLater();
}

bool TrayModule::trayWindowMinimized() const {
    return MainTray.Window && MainTray.Window->isMinimized();
}

void TrayModule::restore(TraySlot& slot) {
    RemoveTrayIcon(slot);
    slot.Window->setWindowState(slot.Window->windowState() & ~Qt::WindowMinimized);
    slot.Window->show();
    slot.Window->activateWindow();
}

} // namespace quillora
