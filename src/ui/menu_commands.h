// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace quillora {

// What the program windows' menus and the tray menu do; each window uses the commands it shows.
struct MenuCommands {
    std::function<void()> openRecordingFile;
    // The podcasts window.
    std::function<void()> showPodcasts;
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

} // namespace quillora
