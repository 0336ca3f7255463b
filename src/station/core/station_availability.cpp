// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_availability.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace quillora {

StationAvailability::StationAvailability(std::function<QList<StationEntry>()> stations)
    : stations_(std::move(stations)) {}

QString StationAvailability::unavailableReason(const QString& name) const {
    if (!stations_)
        return {};
    QString reason = kNoSuchStation;
    for (const StationEntry& station : stations_()) {
        if (!station.name.contains(name))
            continue;
        if (!station.stream.isEmpty())
            return {};
        reason = station.reason.isEmpty() ? kNoStreamAddress : station.reason;
    }
    return reason;
}

QStringList StationAvailability::listenerStationNames() const {
    QStringList names;
    if (listenerStations_)
        for (const StationEntry& station : listenerStations_())
            names.append(station.name);
    return names;
}

void StationAvailability::setListenerStations(
    std::function<QList<StationEntry>()> listenerStations) {
    listenerStations_ = std::move(listenerStations);
}

QList<StationEntry> builtinCatalogue(const QString& siteFolder) {
    QFile file(QDir(siteFolder).filePath(QStringLiteral("stations.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return catalogueStations(QJsonDocument::fromJson(file.readAll()).object());
}

} // namespace quillora
