// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_list.h"

#include "station/core/station_json.h"

#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace quillora {

namespace {

bool isLineBreakOrTab(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

// Each run of line breaks and tabs becomes one blank (checked for every field of every imported
// station, hence without a regular expression).
QString oneLine(const QString& text) {
    // For example, "a\r\n\tb " becomes "a b": the run of three is one blank, and trimming drops
    // the blank a leading break gives. Text without breaks or tabs is only trimmed.
    if (std::none_of(text.cbegin(), text.cend(), isLineBreakOrTab))
        return text.trimmed();
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreakOrTab(text[i]))
            line.append(text[i]);
        else if (i == 0 || !isLineBreakOrTab(text[i - 1]))
            line.append(QLatin1Char(' '));
    }
    return line.trimmed();
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8.
void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char byte : text.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out.append('\\').append(byte);
        } else if (code < 0x20) {
            out.append("\\u00").append(hex[code >> 4]).append(hex[code & 0xf]);
        } else {
            out.append(byte);
        }
    }
    out.append('"');
}

bool isWebStream(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

StationEntry playlistStation(const QString& title, const QString& address) {
    StationEntry station;
    // A blank or all-whitespace title gives the address as the name. The format of a playlist
    // station is always "auto".
    station.name = oneLine(title).isEmpty() ? address : oneLine(title);
    station.stream = address;
    station.format = QStringLiteral("auto");
    return station;
}

} // namespace

// Keys always come in one order, with the id first when given, as in {"id": 7, "name": "A", ...}.
// reason is written only when non-empty, and description is marked last when reason is empty, so
// no trailing comma appears.
void appendStationJson(QByteArray& out, const StationEntry& station, std::optional<quint64> id) {
    out.append('{');
    if (id)
        out.append("\"id\": ").append(QByteArray::number(*id)).append(", ");
    const auto field = [&out](const char* key, const QString& value, bool last = false) {
        out.append('"').append(key).append("\": ");
        appendJsonString(out, value);
        if (!last)
            out.append(", ");
    };
    field("name", station.name);
    field("stream", station.stream);
    field("format", station.format);
    field("language", station.language);
    field("description", station.description, station.reason.isEmpty());
    if (!station.reason.isEmpty())
        field("reason", station.reason, true);
    out.append('}');
}

QByteArray stationsDocument(const QList<StationEntry>& stations) {
    QByteArray out;
    // About 128 bytes a station, to spare most reallocations. An empty list gives {"stations":
    // [\n]} followed by a newline.
    out.reserve(stations.size() * 128 + 32);
    out.append("{\"stations\": [");
    for (qsizetype i = 0; i < stations.size(); ++i) {
        out.append(i == 0 ? "\n" : ",\n");
        appendStationJson(out, stations[i]);
    }
    out.append("\n]}\n");
    return out;
}

QJsonObject toJson(const StationEntry& station) {
    QJsonObject object{{QStringLiteral("name"), station.name},
                       {QStringLiteral("stream"), station.stream},
                       {QStringLiteral("format"), station.format},
                       {QStringLiteral("language"), station.language},
                       {QStringLiteral("description"), station.description}};
    // As in appendStationJson, an empty reason is left out.
    if (!station.reason.isEmpty())
        object.insert(QStringLiteral("reason"), station.reason);
    return object;
}

StationEntry stationFromJson(const QJsonObject& object) {
    // A missing key, or one that is not a string, gives an empty text. The initializer's order
    // follows StationEntry's fields.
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
    // Values that are not objects are dropped.
    for (const QJsonValue& value : array)
        if (value.isObject())
            stations.append(stationFromJson(value.toObject()));
    return stations;
}

QList<StationEntry> catalogueStations(const QJsonObject& catalogue) {
    QList<StationEntry> stations;
    // A missing "groups" or "stations", or one of another type, gives an empty array and so adds
    // nothing. Groups are joined in their order.
    for (const QJsonValue& group : catalogue.value(QStringLiteral("groups")).toArray())
        stations += stationsFromJson(group.toObject().value(QStringLiteral("stations")).toArray());
    return stations;
}

QString listenerStationProblem(const StationEntry& station) {
    static const QStringList formats{QStringLiteral("auto"), QStringLiteral("mp3"),
                                     QStringLiteral("aac"), QStringLiteral("hls")};
    // Checks run in this order and the first failure is returned. The length is counted in UTF-16
    // units after oneLine, so 201 units fail.
    if (oneLine(station.name).isEmpty())
        return QStringLiteral("请填写电台名称");
    if (oneLine(station.name).size() > 200)
        return QStringLiteral("电台名称太长");
    // The address is trimmed before the check, as tidiedListenerStation keeps it.
    if (!isWebStream(station.stream.trimmed()))
        return QStringLiteral("直播地址只能是 http 或 https 网址");
    // Formats are compared exactly, so "MP3" is refused. An empty format passes and becomes "auto"
    // when tidied.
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
    // The reason is always cleared, so a kept listener station has none.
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
            // The title is everything after the first comma, so "#EXTINF:-1,A, B" gives "A, B".
            // Without a comma the title is empty.
            title = comma < 0 ? QString() : line.mid(comma + 1);
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            if (isWebStream(line))
                stations.append(playlistStation(title, line));
            // Any address line ends the title, even one refused as not a web stream, so a title
            // never passes to a later entry. Other # lines, such as #EXTM3U, leave the title as it
            // is.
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
        // A repeated FileN or TitleN keeps its last value. A TitleN with no FileN is dropped
        // below.
        if (match.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0)
            files[index] = match.captured(3).trimmed();
        else
            titles[index] = match.captured(3);
    }
    QList<StationEntry> stations;
    // QMap is ordered by number, so stations come out as File1, File2 and so on, whatever their
    // order in the text.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (isWebStream(it.value()))
            stations.append(playlistStation(titles.value(it.key()), it.value()));
    return stations;
}

QList<StationEntry> importedStations(const QString& format, const QByteArray& body) {
    if (format == QStringLiteral("m3u"))
        return stationsOfM3u(QString::fromUtf8(body));
    if (format == QStringLiteral("pls"))
        return stationsOfPls(QString::fromUtf8(body));
    // Anything else is read as the program's JSON, and a text that does not read gives no
    // stations. Imported stations are neither checked nor tidied here.
    return readStationsJson(body).stations;
}

QString m3uOf(const QList<StationEntry>& stations) {
    QString text = QStringLiteral("#EXTM3U\n");
    // The name is made one line so it cannot break the #EXTINF line. arg with both texts fills
    // them at once, so a % in a name is not expanded again.
    for (const StationEntry& station : stations)
        text += QStringLiteral("#EXTINF:-1,%1\n%2\n").arg(oneLine(station.name), station.stream);
    return text;
}

QString plsOf(const QList<StationEntry>& stations) {
    QString text = QStringLiteral("[playlist]\n");
    // .arg(i + 1) fills every %1 first, then the two texts fill %2 and %3. The first station thus
    // gives File1=, Title1= and Length1=-1.
    for (qsizetype i = 0; i < stations.size(); ++i)
        text += QStringLiteral("File%1=%2\nTitle%1=%3\nLength%1=-1\n")
                    .arg(i + 1)
                    .arg(stations[i].stream, oneLine(stations[i].name));
    text += QStringLiteral("NumberOfEntries=%1\nVersion=2\n").arg(stations.size());
    return text;
}

} // namespace quillora
