// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_list.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace quillora {

namespace {

QString oneLine(const QString& text) {
    QString line = text;
    line.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return line.trimmed();
}

bool isWebStream(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

StationEntry playlistStation(const QString& title, const QString& address) {
    StationEntry station;
    station.name = oneLine(title).isEmpty() ? address : oneLine(title);
    station.stream = address;
    station.format = QStringLiteral("auto");
    return station;
}

} // namespace

QJsonObject toJson(const StationEntry& station) {
    QJsonObject object{{QStringLiteral("name"), station.name},
                       {QStringLiteral("stream"), station.stream},
                       {QStringLiteral("format"), station.format},
                       {QStringLiteral("language"), station.language},
                       {QStringLiteral("description"), station.description}};
    if (!station.reason.isEmpty())
        object.insert(QStringLiteral("reason"), station.reason);
    return object;
}

StationEntry stationFromJson(const QJsonObject& object) {
    const auto text = [&object](const char* key) {
        return object.value(QLatin1String(key)).toString();
    };
    return StationEntry{text("name"),     text("stream"),      text("format"),
                        text("language"), text("description"), text("reason")};
}

QJsonArray toJson(const QList<StationEntry>& stations) {
    QJsonArray array;
    for (const StationEntry& station : stations)
        array.append(toJson(station));
    return array;
}

QList<StationEntry> stationsFromJson(const QJsonArray& array) {
    QList<StationEntry> stations;
    for (const QJsonValue& value : array)
        if (value.isObject())
            stations.append(stationFromJson(value.toObject()));
    return stations;
}

QList<StationEntry> catalogueStations(const QJsonObject& catalogue) {
    QList<StationEntry> stations;
    for (const QJsonValue& group : catalogue.value(QStringLiteral("groups")).toArray())
        stations += stationsFromJson(group.toObject().value(QStringLiteral("stations")).toArray());
    return stations;
}

QString listenerStationProblem(const StationEntry& station) {
    static const QStringList formats{QStringLiteral("auto"), QStringLiteral("mp3"),
                                     QStringLiteral("aac"), QStringLiteral("hls")};
    if (oneLine(station.name).isEmpty())
        return QStringLiteral("请填写电台名称");
    if (oneLine(station.name).size() > 200)
        return QStringLiteral("电台名称太长");
    if (!isWebStream(station.stream.trimmed()))
        return QStringLiteral("直播地址只能是 http 或 https 网址");
    if (!station.format.isEmpty() && !formats.contains(station.format))
        return QStringLiteral("格式只能是 auto、mp3、aac 或 hls");
    return {};
}

StationEntry tidiedListenerStation(StationEntry station) {
    station.name = oneLine(station.name);
    station.stream = station.stream.trimmed();
    station.format = station.format.isEmpty() ? QStringLiteral("auto") : station.format;
    station.language = oneLine(station.language);
    station.description = oneLine(station.description);
    station.reason.clear();
    return station;
}

QList<StationEntry> stationsOfM3u(const QString& text) {
    QList<StationEntry> stations;
    QString title;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("#EXTINF:"), Qt::CaseInsensitive)) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            title = comma < 0 ? QString() : line.mid(comma + 1);
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            if (isWebStream(line))
                stations.append(playlistStation(title, line));
            title.clear();
        }
    }
    return stations;
}

QList<StationEntry> stationsOfPls(const QString& text) {
    QMap<int, QString> files;
    QMap<int, QString> titles;
    static const QRegularExpression entry(QStringLiteral("^(File|Title)(\\d+)=(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
        const QRegularExpressionMatch match = entry.match(raw.trimmed());
        if (!match.hasMatch())
            continue;
        const int index = match.captured(2).toInt();
        if (match.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0)
            files[index] = match.captured(3).trimmed();
        else
            titles[index] = match.captured(3);
    }
    QList<StationEntry> stations;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (isWebStream(it.value()))
            stations.append(playlistStation(titles.value(it.key()), it.value()));
    return stations;
}

QString m3uOf(const QList<StationEntry>& stations) {
    QString text = QStringLiteral("#EXTM3U\n");
    for (const StationEntry& station : stations)
        text += QStringLiteral("#EXTINF:-1,%1\n%2\n").arg(oneLine(station.name), station.stream);
    return text;
}

QString plsOf(const QList<StationEntry>& stations) {
    QString text = QStringLiteral("[playlist]\n");
    for (qsizetype i = 0; i < stations.size(); ++i)
        text += QStringLiteral("File%1=%2\nTitle%1=%3\nLength%1=-1\n")
                    .arg(i + 1)
                    .arg(stations[i].stream, oneLine(stations[i].name));
    text += QStringLiteral("NumberOfEntries=%1\nVersion=2\n").arg(stations.size());
    return text;
}

} // namespace quillora
