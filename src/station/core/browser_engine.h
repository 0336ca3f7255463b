#pragma once

#include "station/core/site_address.h"

namespace quillora {

class StationSiteServer;
struct InstallationSettings;

// Settings the browser engine reads before the application object exists. As root the engine's
// sandbox cannot start, so it is turned off for that case only.
void prepareBrowserEngine();

// The station site of the installation; "builtin" starts the program's own site server and uses
// its loopback address.
StationSiteAddress resolveStationSite(const InstallationSettings& installation,
                                      StationSiteServer& builtinServer);

} // namespace quillora
