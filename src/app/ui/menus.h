#pragma once

#include <QMenu>
#include <QMenuBar>
#include <functional>

namespace quillora {

// What the main window's menus and its tray menu do.
struct MenuCommands {
    std::function<void()> openRecordingFile;
    // Saves the recording that waits to be saved.
    std::function<void()> saveRecording;
    std::function<void()> exit;
    std::function<void()> showSchedule;
    std::function<void()> showSettings;
    std::function<void()> showShutdownTimer;
    std::function<void()> showHelp;
    std::function<void()> openStationSite;
    std::function<void()> openTimetable;
    std::function<void()> openMakerHomePage;
    std::function<void()> showAbout;
    std::function<void()> showTrayWindow;
    std::function<void()> exitFromTray;
};

// "文件(F)", "计划(P)" and "帮助(H)" with their items.
void fillMainMenuBar(QMenuBar* bar, const MenuCommands& commands);

// The tray menu mnuTray, opened by a right click on the main window's notification-area icon.
QMenu* makeTrayMenu(QWidget* owner, const MenuCommands& commands);

} // namespace quillora
