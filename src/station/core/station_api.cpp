// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_api.h"

#include "station/core/user_stations.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quillora {

// Every failed answer below, and the site's answer to an oversized body, carries this compact
// one-key object {"error": "..."}; the caller's status code says what kind of failure it was.
QByteArray apiErrorBody(const QString& error) {
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

namespace {

// Only failures reach this from changeAnswer and importAnswer; Unwritable, and any value outside
// the enum, end at 500.
int statusOf(StationChange outcome) {
    switch (outcome) {
    case StationChange::Done:
        return 200;
    case StationChange::Refused:
        return 400;
    case StationChange::NotFound:
        return 404;
    case StationChange::Unwritable:
        break;
    }
    return 500;
}

// Built by hand so each station comes out as appendStationJson writes it: '{', then `before`,
// which ends in ", " when given, then the key and the array, with stations separated by ",\n". For
// two stations and key "stations" with no `before`, this gives {"stations": [A,\nB]}. The key is
// written without escaping, so callers pass plain keys. The reserve guesses about 140 bytes a
// station.
QByteArray stationListBody(const QList<ListedStation>& listed, const QString& key,
                           const QByteArray& before = {}) {
    QByteArray out = '{' + before + '"' + key.toUtf8() + "\": [";
    out.reserve(listed.size() * 140 + 64);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (i > 0)
            out.append(",\n");
        appendStationJson(out, listed[i].station, listed[i].id);
    }
    return out + "]}";
}

// {"problem": "...", "maxStations": N, "maxImportBytes": N, "tooLarge": "...", "stations": [...]}:
// the limits let the page refuse a file that is too large before sending it.
ApiAnswer listAnswer(const UserStationStore& store) {
    // The facts are serialized as one compact object, and mid(1, size - 2) strips its outer braces
    // so its fields can be spliced in front of the array. For example {"maxStations":50} becomes
    // "maxStations":50, followed by ", ".
    const QByteArray facts =
        QJsonDocument(
            QJsonObject{{QStringLiteral("problem"), store.problem()},
                        {QStringLiteral("maxStations"), store.maxStations()},
                        {QStringLiteral("maxImportBytes"), kMaxImportBytes},
                        {QStringLiteral("tooLarge"), tooLargeImportMessage(store.maxStations())}})
            .toJson(QJsonDocument::Compact);
    return {200, stationListBody(store.listedStations(), QStringLiteral("stations"),
                                 facts.mid(1, facts.size() - 2) + ", ")};
}

// On success the answer is {"position": N, "station": {...}}, where the station carries its id;
// otherwise it is the store's message with the outcome's status.
ApiAnswer changeAnswer(const StationChangeResult& result) {
    if (result.outcome != StationChange::Done)
        return {statusOf(result.outcome), apiErrorBody(result.message)};
    QByteArray out = "{\"position\": " + QByteArray::number(result.position) + ", \"station\": ";
    appendStationJson(out, result.station.station, result.station.id);
    return {200, out + '}'};
}

// Invalid JSON, an empty body or a top-level array all give nothing here; stationFromJson may
// still refuse an object.
std::optional<StationEntry> stationOfBody(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return stationFromJson(document.object());
}

// Body that is not a station object: 400.
ApiAnswer badStation() {
    return {400, apiErrorBody(QStringLiteral("电台无效"))};
}

} // namespace

std::optional<ApiAnswer> listenerStationsAnswer(UserStationStore& store, const QByteArray& method,
                                                const QString& path, const QByteArray& body) {
    if (path == QStringLiteral("/api/stations")) {
        if (method == "GET")
            return listAnswer(store);
        if (method != "POST")
            return std::nullopt;
        const auto station = stationOfBody(body);
        return station ? changeAnswer(store.add(*station)) : badStation();
    }
    // At most 18 digits, so the id always fits in quint64 without overflow. "/api/stations/export"
    // and "/api/stations/import" do not match and return nothing here.
    static const QRegularExpression onePath(QStringLiteral("^/api/stations/(\\d{1,18})(/move)?$"));
    const QRegularExpressionMatch match = onePath.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const quint64 id = match.captured(1).toULongLong();
    if (match.hasCaptured(2)) {
        if (method != "POST")
            return std::nullopt;
        // A missing or non-object body has no "position" and gets 400. A fractional or
        // out-of-range number passes this check but reaches move as -1.
        const QJsonValue position = QJsonDocument::fromJson(body).object().value("position");
        if (!position.isDouble())
            return ApiAnswer{400, apiErrorBody(QStringLiteral("位置无效"))};
        return changeAnswer(store.move(id, position.toInteger(-1)));
    }
    if (method == "DELETE")
        return changeAnswer(store.remove(id));
    if (method != "PUT")
        return std::nullopt;
    const auto station = stationOfBody(body);
    return station ? changeAnswer(store.update(id, *station)) : badStation();
}

// Any format other than "m3u" or "pls", including none, exports JSON with ApiAnswer's default
// type. The three names are ASCII, so toLatin1 loses nothing, and the header line ends in CR LF as
// extraHeaders requires.
ApiAnswer exportAnswer(UserStationStore& store, const QString& format) {
    const QList<StationEntry> stations = store.stations();
    ApiAnswer exported;
    QString name;
    if (format == QStringLiteral("m3u")) {
        exported.body = m3uOf(stations).toUtf8();
        exported.type = "audio/x-mpegurl";
        name = QStringLiteral("stations.m3u");
    } else if (format == QStringLiteral("pls")) {
        exported.body = plsOf(stations).toUtf8();
        exported.type = "audio/x-scpls";
        name = QStringLiteral("stations.pls");
    } else {
        exported.body = stationsDocument(stations);
        name = QStringLiteral("stations.json");
    }
    exported.extraHeaders =
        "Content-Disposition: attachment; filename=\"" + name.toLatin1() + "\"\r\n";
    return exported;
}

// Every path below "/api/stations/" counts, so an unknown one gets this file's 404 rather than
// another handler's answer.
bool isStationRoute(const QString& path) {
    return path == QStringLiteral("/api/stations") ||
           path.startsWith(QStringLiteral("/api/stations/"));
}

// The import is tested first because it takes its own, larger body limit. The format is read once
// and serves both import and export.
ApiAnswer stationRouteAnswer(UserStationStore& store, const QByteArray& method, const QString& path,
                             const QUrlQuery& query, const QByteArray& body) {
    const QString format = query.queryItemValue(QStringLiteral("format"));
    if (isStationImport(method, path))
        return importAnswer(store, format, body);
    if (method == "GET" && path == QStringLiteral("/api/stations/export"))
        return exportAnswer(store, format);
    return listenerStationsAnswer(store, method, path, body)
        .value_or(ApiAnswer{404, apiErrorBody(QStringLiteral("没有这个接口"))});
}

bool isStationImport(const QByteArray& method, const QString& path) {
    return method == "POST" && path == QStringLiteral("/api/stations/import");
}

ApiAnswer importAnswer(UserStationStore& store, const QString& format, const QByteArray& body) {
    // The size is checked before anything is parsed.
    if (body.size() > kMaxImportBytes)
        return {413, apiErrorBody(tooLargeImportMessage(store.maxStations()))};
    const StationImportResult result = store.importStations(importedStations(format, body));
    // The store refusing an import is answered with 413 rather than statusOf's 400.
    if (result.outcome == StationChange::Refused)
        return {413, apiErrorBody(result.message)};
    if (result.outcome != StationChange::Done)
        return {statusOf(result.outcome), apiErrorBody(result.message)};
    // {"added": N, "addedStations": [...]}, listing only the stations this import added.
    return {200, stationListBody(result.added, QStringLiteral("addedStations"),
                                 "\"added\": " + QByteArray::number(result.added.size()) + ", ")};
}

} // namespace quillora
