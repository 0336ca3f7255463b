#pragma once

#include "app/core/program_context.h"
#include "app/ui/window_registry.h"
#include "station/core/site_server.h"
#include "station/core/user_stations.h"

#include <memory>

namespace quillora {

// The running program: its installation, station site, platform services and windows. Creating
// it needs the application object; start() makes and loads the main window.
class Program {
public:
    Program();
    ~Program();

    void start();
    WindowRegistry& windows() { return *windows_; }
    ProgramContext& context() { return *context_; }

private:
    SiteServices siteServices();
    StationAvailability builtinSiteAvailability();

    ProgramFolder folder_;
    InstallationSettings installation_;
    UserStationStore listenerStations_;
    StationSiteServer siteServer_;
    Platform platform_;
    std::unique_ptr<ProgramContext> context_;
    std::unique_ptr<WindowRegistry> windows_;
};

// What must be set before the application object is made.
void prepareProgramEnvironment();

} // namespace quillora
