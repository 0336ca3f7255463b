// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/site_address.h"

#include <optional>

namespace quillora {

class StationSiteServer;
struct InstallationSettings;

// The language the engine speaks and asks the site's pages in.
inline constexpr char kPageLanguage[] = "zh-CN";

// Settings the browser engine reads before the application object exists. As root the engine's
// sandbox cannot start, so it is turned off for that case only.
void prepareBrowserEngine();

// Has the engine build each page's accessibility tree from the page's start, for a desktop that
// wants it (a screen reader): without this Qt WebEngine offers a page to a screen reader as an
// empty document. Called before the first page is made.
void offerPagesToAssistiveTechnology();

// An installation's StationSite that cannot be a station site (anything but "builtin" or an
// http or https address, a "javascript:" one among them): the message that says so.
std::optional<QString> stationSiteRefusal(const QString& setting);

struct StationSiteChoice {
    StationSiteAddress site;
    QString refusal; // not empty when the setting was refused and the built-in site is used
};

// The station site of the installation; "builtin", or a refused setting, starts the program's
// own site server and uses its loopback address.
StationSiteChoice resolveStationSite(const InstallationSettings& installation,
                                     StationSiteServer& builtinServer);

} // namespace quillora
