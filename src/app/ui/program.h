// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/core/command_line.h"
#include "app/core/program_context.h"
#include "app/ui/window_registry.h"
#include "station/core/site_server.h"
#include "station/core/user_stations.h"

#include <memory>

namespace quillora {

class DesktopMediaControls;
class InstanceHandOver;

// The running program: its installation, station site, platform services and windows. Creating
// it needs the application object; start() makes and loads the main window. Started offline,
// it never probes the connection: the offline window stands in for the main window throughout.
class Program {
public:
    explicit Program(bool startOffline = false);
    ~Program();

    void start();
    // Subscribes to a podcast feed, as --subscribe asks.
    void carryOut(const CommandLine& line);
    // Later starts of the program bring its window to the front; only the copy that holds the
    // instance lock takes them.
    void serveLaterStarts(InstanceHandOver& handOver);
    WindowRegistry& windows() { return *windows_; }
    ProgramContext& context() { return *context_; }

private:
    SiteServices siteServices();
    StationAvailability builtinSiteAvailability();

    // Started for a metered connection: nothing is downloaded by itself.
    bool startOffline_;
    ProgramFolder folder_;
    // Values of installation.ini that could not be used, told once the dialogs are there.
    QStringList installationRefusals_;
    InstallationSettings installation_;
    UserStationStore listenerStations_;
    StationSiteServer siteServer_;
    Platform platform_;
    std::unique_ptr<ProgramContext> context_;
    std::unique_ptr<DesktopMediaControls> mediaControls_;
    std::unique_ptr<WindowRegistry> windows_;
};

// What must be set before the application object is made.
void prepareProgramEnvironment();

} // namespace quillora
