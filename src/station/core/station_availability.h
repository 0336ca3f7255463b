// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"
#include "station/core/station_name_index.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace quillora {

// Whether the site can play a station name, by the same rule the page's links are clicked by:
// every station whose name contains the name (case-sensitive) is started. The stations are
// indexed once for each version of the list and looked up by name, so asking about every name
// of a long list stays quick. Copies share the index.
class StationAvailability {
public:
    // An availability that knows nothing of the site (an outside site): every name may play.
    StationAvailability() = default;
    // stations: what the site lists now, the listener's own first, and then the fixed list
    // after (the built-in catalogue). version: a number that changes whenever stations does;
    // without one the list is taken as fixed.
    explicit StationAvailability(std::function<QList<StationEntry>()> stations,
                                 std::function<quint64()> version = {},
                                 QList<StationEntry> after = {});

    // Why the name cannot be played, in words for the listener; empty when it can (or when the
    // site is not known).
    QString unavailableReason(const QString& name) const;
    bool knowsSite() const { return static_cast<bool>(stations_); }
    // The names of the listener's own stations, in their order.
    QStringList listenerStationNames() const;
    void setListenerStationNames(std::function<QStringList()> listenerStationNames);

private:
    struct Indexed {
        quint64 version = 0;
        std::unique_ptr<StationNameIndex> index;
    };
    const StationNameIndex& index() const;

    std::function<QList<StationEntry>()> stations_;
    std::function<quint64()> version_;
    QList<StationEntry> after_;
    std::function<QStringList()> listenerStationNames_;
    std::shared_ptr<Indexed> indexed_ = std::make_shared<Indexed>();
};

// The built-in catalogue's stations, read from the site folder's stations.json (none when it
// cannot be read).
QList<StationEntry> builtinCatalogue(const QString& siteFolder);

} // namespace quillora
