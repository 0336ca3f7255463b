// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "product/titles.h"
#include "recording/ui/recorder_window.h"
#include "ui/menu_commands.h"

#include <QTimer>

namespace quillora {

class ConnectionProbe;
class StationPage;

inline const QString kOfflineCaption = kShortTitle + QStringLiteral("(Quillora)");
inline const QString kOfflineMessage = QStringLiteral("没有联网，不能收听");
// Started with --offline: the program stays off the network by the user's choice.
inline const QString kChosenOfflineMessage = QStringLiteral("离线模式");
// The word that tells the station page has loaded.
inline const QString kLoadedPageWord = QStringLiteral("资讯");

// What the offline window uses of the rest of the program.
struct OfflineWindowServices {
    RecorderWindowServices recorderWindow;
    // The main window's current width in twips: the offline window takes it at its load.
    double mainWindowWidth;
    // The recorder block of the load (device, stored settings, default programmed times).
    std::function<void()> initRecorder;
    std::function<void()> createLauncher;
    // The connection watch: the probe, the main window and its station page, and the page to
    // load there ("/radio" of the station site).
    ConnectionProbe& probe;
    std::function<void()> showMainWindow;
    std::function<StationPage&()> mainStationPage;
    QString radioPage;
    // The menus "文件" (the podcasts) and "帮助" (help, home page, about box) and the shutdown
    // timer button.
    MenuCommands menus;
    // What the window says of the connection.
    QString message = kOfflineMessage;
    // Off the network by the user's choice, no probe can find the connection: there is nothing
    // to watch for.
    bool watchConnection = true;
};

// Stands in for the main window while there is no Internet connection: the same recorder,
// without the station page. Every 2000 ms it probes the connection (unless the user chose to stay
// off the network); once it is back, the main window takes over with its station page loaded.
class OfflineWindow : public RecorderWindow {
    Q_OBJECT
public:
    explicit OfflineWindow(OfflineWindowServices services);

    QString message() const;
    bool watching() const { return watch_.isActive(); }
    // One tick of the connection watch.
    void watchConnection();

protected:
    // LayoutOfflineWindow.
    void layoutPass() override;

private:
    void makeMenus();
    void handOver();

    OfflineWindowServices services_;
    QLabel* messageLabel_;
    QLabel* icon_;
    QTimer watch_;
    bool probing_ = false;
    // The main window is shown at the first hand-over only: later ticks that load the page again
    // leave it as the user has put it (minimised, say).
    bool handedOver_ = false;
};

} // namespace quillora
