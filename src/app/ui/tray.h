#pragma once

#include "product/titles.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QSystemTrayIcon;

namespace quillora {

class DesktopSession;

// The icon's callback: what the notification area reports of a click on a slot's icon.
constexpr int kTrayCallbackMessage = 2025;
constexpr int kLeftButtonUp = 514;
constexpr int kRightButtonUp = 517;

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
    explicit TrayModule(const DesktopSession& session) : session_(session) {}

    TraySlot MainTray{kShortTitle};
    TraySlot ShutdownTray{kShortTitle + QStringLiteral("定时关机")};

    // Shows the slot's icon, once; a second call while it is shown changes nothing.
    void AddTrayIcon(TraySlot& slot);
    // Hides a minimised slot window; where the desktop has no notification area the window stays
    // minimised on the task bar, since a hidden window without an icon could not be reached.
    void HideIfMinimized(TraySlot& slot);
    void RemoveTrayIcon(TraySlot& slot);
    // A click on the slot's icon: a left button-up restores a minimised window, a right
    // button-up opens the slot's menu. Other callbacks change nothing.
    void TrayWindowProc(TraySlot& slot, int message, int lParam);
    // The tray menu's "显示": the slot's window back in the normal state, with the focus.
    void showSlotWindow(TraySlot& slot);

    // TrayWindow: the window of MainTray.
    QWidget* TrayWindow() const { return MainTray.Window; }
    bool trayWindowMinimized() const;

private:
    const DesktopSession& session_;
};

} // namespace quillora
