// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"

#include <QStringList>
#include <functional>

namespace quillora {

// Whether the site can play a station name, by the same rule the page's links are clicked by:
// every station whose name contains the name (case-sensitive) is started.
class StationAvailability {
public:
    // An availability that knows nothing of the site (an outside site): every name may play.
    StationAvailability() = default;
    // stations: what the site lists now, the listener's own first.
    explicit StationAvailability(std::function<QList<StationEntry>()> stations);

    // Why the name cannot be played, in words for the listener; empty when it can (or when the
    // site is not known).
    QString unavailableReason(const QString& name) const;
    bool knowsSite() const { return static_cast<bool>(stations_); }
    // The names of the listener's own stations, in their order.
    QStringList listenerStationNames() const;
    void setListenerStations(std::function<QList<StationEntry>()> listenerStations);

private:
    std::function<QList<StationEntry>()> stations_;
    std::function<QList<StationEntry>()> listenerStations_;
};

inline const QString kNoSuchStation = QStringLiteral("网站上没有这个名称的电台");
inline const QString kNoStreamAddress = QStringLiteral("该电台没有直播地址");

// The built-in catalogue's stations, read from the site folder's stations.json (none when it
// cannot be read).
QList<StationEntry> builtinCatalogue(const QString& siteFolder);

} // namespace quillora
