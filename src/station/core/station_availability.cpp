// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_availability.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace quillora {

StationAvailability::StationAvailability(std::function<QList<StationEntry>()> stations,
                                         std::function<quint64()> version,
                                         QList<StationEntry> after)
    : source_{std::move(stations), std::move(version), std::move(after)} {}

StationAvailability::Indexed::~Indexed() {
    if (preparing.valid())
        preparing.wait();
}

std::shared_ptr<const StationNameIndex> StationAvailability::currentIndex(Indexed& indexed,
                                                                          const Source& source) {
    const std::lock_guard lock(indexed.mutex);
    // The version is read before the list: a change in between only makes the next question
    // index the list again.
    const quint64 version = source.version ? source.version() : 0;
    if (!indexed.index || indexed.version != version) {
        indexed.index = std::make_shared<const StationNameIndex>(source.stations(), source.after);
        indexed.version = version;
    }
    return indexed.index;
}

void StationAvailability::prepareInBackground() const {
    if (!source_.stations)
        return;
    std::future<void>& preparing = indexed_->preparing;
    if (preparing.valid() &&
        preparing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return; // the one under way indexes the list as it was when it began
    // The record owns the thread and waits for it before it goes.
    preparing = std::async(std::launch::async, [indexed = indexed_.get(), source = source_] {
        currentIndex(*indexed, source);
    });
}

QString StationAvailability::unavailableReason(const QString& name) const {
    if (!source_.stations)
        return {};
    return currentIndex(*indexed_, source_)->unavailableReason(name);
}

QStringList StationAvailability::listenerStationNames() const {
    if (!listenerStationNames_)
        return {};
    prepareInBackground();
    return listenerStationNames_();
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
