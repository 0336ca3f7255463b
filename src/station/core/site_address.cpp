// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/site_address.h"

namespace quillora {

StationSiteAddress stationSiteFrom(const QString& setting) {
    // Every trailing "/" is dropped, so "x//" becomes "x". This way the page paths added later
    // never produce a doubled slash.
    QString site = setting.trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return StationSiteAddress{site, {}};
}

} // namespace quillora
