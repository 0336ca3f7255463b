// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace quillora {

// One station as the site lists it.
struct StationEntry {
    QString name;
    QString stream; // empty: no known live stream
    QString format; // "auto", "mp3", "aac", "hls" (empty in the catalogue means unknown)
    QString language;
    QString description;
    QString reason; // why there is no stream, where the catalogue says

    bool operator==(const StationEntry&) const = default;
};

QJsonObject toJson(const StationEntry& station);
// The station as a JSON object's text, with the number the page names it by where given.
void appendStationJson(QByteArray& out, const StationEntry& station,
                       std::optional<quint64> id = std::nullopt);
// The list as the listener's file keeps it ({"stations": [...]}, a station a line), written
// directly: many times quicker than through QJsonDocument for a long list.
QByteArray stationsDocument(const QList<StationEntry>& stations);
StationEntry stationFromJson(const QJsonObject& object);
QJsonArray toJson(const QList<StationEntry>& stations);
QList<StationEntry> stationsFromJson(const QJsonArray& array);

// Every station of the built-in catalogue ({"groups": [{"stations": [...]}, ...]}), in the order
// the page shows them.
QList<StationEntry> catalogueStations(const QJsonObject& catalogue);

// What is wrong with a station the listener adds, in words for the listener; empty when nothing
// is. Only http and https streams, a name of one line, a known format.
QString listenerStationProblem(const StationEntry& station);
// The station as it is kept: texts trimmed, one line each, an empty format as "auto".
StationEntry tidiedListenerStation(StationEntry station);

// Playlists: the entries of an .m3u (extended or plain) or .pls text, with the titles as names
// (the address where there is no title); entries that are not http or https are left out.
QList<StationEntry> stationsOfM3u(const QString& text);
QList<StationEntry> stationsOfPls(const QString& text);
// The stations of a file the listener imports: "m3u", "pls", or else the program's own JSON.
QList<StationEntry> importedStations(const QString& format, const QByteArray& body);
QString m3uOf(const QList<StationEntry>& stations);
QString plsOf(const QList<StationEntry>& stations);

} // namespace quillora
