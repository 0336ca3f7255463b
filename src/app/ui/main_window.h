// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/menus.h"
#include "product/titles.h"
#include "recording/ui/recorder_window.h"
#include "station/core/site_address.h"
#include "station/core/station_availability.h"

#include <QPushButton>

namespace quillora {

class ConnectionProbe;
class ListeningNotice;
class ListeningStarter;
class Skinner;
class StationPage;
class TrayModule;

// What the main window uses of the rest of the program.
struct MainWindowServices {
    RecorderWindowServices recorderWindow;
    ConnectionProbe& probe;
    Skinner& skin;
    TrayModule& tray;
    StationSiteAddress site;
    QString recordingsFolder;
    // The recorder block of the load (device, stored settings, default programmed times).
    std::function<void()> initRecorder;
    std::function<void()> createLauncher;
    std::function<void()> showOfflineWindow;
    std::function<void()> showScheduleWindow;
    // The number of plans; reading it loads the schedule window hidden, which arms the runner.
    std::function<int()> scheduleRowCount;
    MenuCommands menus;
    // Which station names the site can play, to say why one cannot.
    StationAvailability stationAvailability;
};

// The main window: the recorder's tool bar, the station page under it, the status bar. Making
// it starts the program (its load finishes once the connection probe has answered); closing it
// ends the program.
class MainWindow : public RecorderWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowServices services);

    // Starts listening to the station called station on the page.
    void startListening(const QString& station);
    // Stops listening.
    void stopListening();

    StationPage& stationPage() const { return *stationPage_; }
    // Puts the window in the middle of its screen.
    void centreOnScreen();

Q_SIGNALS:
    // The load is done; online tells whether the connection was found.
    void loadFinished(bool online);
    // A station started on the page plays now; listening stopped.
    void stationPlaying(const QString& name);
    void stationStopped();

protected:
    void showEvent(QShowEvent* event) override;
    // The layout pass: status panels, the notification area when minimised, centring, and the
    // places of the tool bar and the station page.
    void layoutPass() override;

private:
    void continueLoad(bool online);
    void watchListening();
    void makeRecordingsFolder();
    void moveToTrayWhenMinimized();

    MainWindowServices services_;
    StationPage* stationPage_;
    QMenu* trayMenu_;
    ListeningStarter* listening_;
};

} // namespace quillora
