// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// The addresses of the station site, each the site's scheme and host followed by a path.
struct StationSiteAddress {
    QString site; // scheme and host, without a closing "/"
    // The built-in site's per-run token for its "/api/", which the program adds to its own
    // pages' requests there; empty for another site.
    QString apiToken;

    QString startPage() const { return site + QStringLiteral("/radio/english"); }
    QString radioPage() const { return site + QStringLiteral("/radio"); }
    QString timetablePage() const { return site + QStringLiteral("/guangbo/"); }
    QString homePage() const { return site; }
};

// The site address from the installation setting: a "/" at the end is dropped.
StationSiteAddress stationSiteFrom(const QString& setting);

} // namespace quillora
