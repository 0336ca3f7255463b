// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace quillora {

class UserStationStore;

// What the site server answers to a request for the listener's stations: a status and a JSON
// body.
struct ApiAnswer {
    int status = 200;
    QByteArray body;
    QByteArray type = "application/json";
    QByteArray extraHeaders = {}; // whole lines, each ending in CR LF
};

// Whether a path of the site is one of the listener's stations' routes below. With a long list
// any of them may take a while, so the site answers them off the thread that answers pages, one
// at a time in the order they came, through stationRouteAnswer.
bool isStationRoute(const QString& path);
ApiAnswer stationRouteAnswer(UserStationStore& store, const QByteArray& method, const QString& path,
                             const QUrlQuery& query, const QByteArray& body);

// The routes of the listener's stations, each change one station at a time:
//   GET    /api/stations            the list, each station with its number ("id")
//   POST   /api/stations            adds the station of the body at the end
//   PUT    /api/stations/ID         replaces that station with the one of the body
//   DELETE /api/stations/ID         removes it
//   POST   /api/stations/ID/move    moves it to {"position": N}
// Nothing when the method and path name none of them (the import is answered by importAnswer).
std::optional<ApiAnswer> listenerStationsAnswer(UserStationStore& store, const QByteArray& method,
                                                const QString& path, const QByteArray& body);

// POST /api/stations/import?format=m3u|pls|json: the file's new stations are added after the
// list's.
bool isStationImport(const QByteArray& method, const QString& path);
ApiAnswer importAnswer(UserStationStore& store, const QString& format, const QByteArray& body);
// GET /api/stations/export?format=m3u|pls|json: the list as a file to download.
ApiAnswer exportAnswer(UserStationStore& store, const QString& format);
// The largest file an import takes: more than any list of kMaxListenerStations needs.
constexpr qsizetype kMaxImportBytes = 32 * 1024 * 1024;
// The largest body any other "/api/" request may carry (one station, a search), and what the
// site answers to a larger one.
constexpr qsizetype kMaxApiBodyBytes = 1024 * 1024;
inline const QString kApiBodyTooLarge =
    QStringLiteral("请求太大：最多 %1 KB").arg(kMaxApiBodyBytes / 1024);

QByteArray apiErrorBody(const QString& error);

} // namespace quillora
