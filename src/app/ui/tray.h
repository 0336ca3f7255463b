#pragma once

#include "product/titles.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QSystemTrayIcon;

namespace quillora {

// One notification-area icon and the window it stands for.
struct TraySlot {
    explicit TraySlot(QString tipText);
    ~TraySlot();

    QPointer<QWidget> Window;
    QPointer<QMenu> Menu;
    QString tip;
    std::unique_ptr<QSystemTrayIcon> icon;
};

// The two notification-area slots of the program.
class TrayModule {
public:
    TraySlot MainTray{kShortTitle};
    TraySlot ShutdownTray{kShortTitle + QStringLiteral("定时关机")};

    void AddTrayIcon(TraySlot& slot);
    // Hides a minimised slot window; where the desktop has no notification area the window stays
    // minimised on the task bar, since a hidden window without an icon could not be reached.
    void HideIfMinimized(TraySlot& slot);
    void RemoveTrayIcon(TraySlot& slot);

    // TrayWindow: the window of MainTray.
    QWidget* TrayWindow() const { return MainTray.Window; }
    bool trayWindowMinimized() const;

private:
    void restore(TraySlot& slot);
};

} // namespace quillora
