// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_availability.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace quillora {

StationAvailability::StationAvailability(std::function<QList<StationEntry>()> stations,
                                         std::function<quint64()> version,
                                         QList<StationEntry> after)
    : stations_(std::move(stations)), version_(std::move(version)), after_(std::move(after)) {}

const StationNameIndex& StationAvailability::index() const {
    // The version is read before the list: a change in between only makes the next question
    // index the list again.
    const quint64 version = version_ ? version_() : 0;
    if (!indexed_->index || indexed_->version != version) {
        indexed_->index = std::make_unique<StationNameIndex>(stations_(), after_);
        indexed_->version = version;
    }
    return *indexed_->index;
}

QString StationAvailability::unavailableReason(const QString& name) const {
    if (!stations_)
        return {};
    return index().unavailableReason(name);
}

QStringList StationAvailability::listenerStationNames() const {
    return listenerStationNames_ ? listenerStationNames_() : QStringList();
}

void StationAvailability::setListenerStationNames(
    std::function<QStringList()> listenerStationNames) {
    listenerStationNames_ = std::move(listenerStationNames);
}

QList<StationEntry> builtinCatalogue(const QString& siteFolder) {
    QFile file(QDir(siteFolder).filePath(QStringLiteral("stations.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return catalogueStations(QJsonDocument::fromJson(file.readAll()).object());
}

} // namespace quillora
