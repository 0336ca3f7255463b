// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_directory.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

namespace quillora {

namespace {

// A cached search answer is reused for a day (86400 s) after its file was last written.
constexpr qint64 kCacheSeconds = 24 * 60 * 60;

// Only http and https addresses pass; an empty, invalid or other-scheme address is refused. Used
// for both streams and icons.
bool isWebAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() &&
           (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

} // namespace

// An unknown field falls back to "name", and the text is trimmed. For field "x" and text " jazz "
// the result is
// "/json/stations/search?name=jazz&hidebroken=true&order=clickcount&reverse=true&limit=N", with N
// being kDirectoryResultLimit. The same string also names the cache file, so equal searches share
// it.
QString directorySearchQuery(const QString& field, const QString& text) {
    static const QStringList fields{QStringLiteral("name"), QStringLiteral("language"),
                                    QStringLiteral("tag")};
    QUrlQuery query;
    query.addQueryItem(fields.contains(field) ? field : QStringLiteral("name"), text.trimmed());
    query.addQueryItem(QStringLiteral("hidebroken"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("order"), QStringLiteral("clickcount"));
    query.addQueryItem(QStringLiteral("reverse"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("limit"), QString::number(kDirectoryResultLimit));
    return QStringLiteral("/json/stations/search?") + query.toString(QUrl::FullyEncoded);
}

// The whole answer is refused if it is not an array or if any element is not an object, even one
// past the limit. Each kept entry is reduced to a fixed set of fields, and missing ones become "",
// 0 or false.
std::optional<QJsonArray> directoryStationsOf(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isArray())
        return std::nullopt;
    QJsonArray stations;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        // The count is of kept stations: entries skipped for a bad stream do not use up the limit.
        if (stations.size() >= kDirectoryResultLimit)
            continue; // more than was asked for: only checked to be the directory's
        const QJsonObject entry = value.toObject();
        // The resolved stream is preferred; the listed "url" is used only when it is empty.
        QString stream = entry.value(QStringLiteral("url_resolved")).toString();
        if (stream.isEmpty())
            stream = entry.value(QStringLiteral("url")).toString();
        if (!isWebAddress(stream))
            continue;
        // A favicon that is not a web address is sent on as an empty icon.
        const QString icon = entry.value(QStringLiteral("favicon")).toString();
        const QString codec = entry.value(QStringLiteral("codec")).toString();
        stations.append(QJsonObject{
            {QStringLiteral("name"), entry.value(QStringLiteral("name")).toString().trimmed()},
            {QStringLiteral("stream"), stream},
            {QStringLiteral("country"), entry.value(QStringLiteral("country")).toString()},
            {QStringLiteral("language"), entry.value(QStringLiteral("language")).toString()},
            {QStringLiteral("codec"), codec},
            {QStringLiteral("bitrate"), entry.value(QStringLiteral("bitrate")).toInt()},
            {QStringLiteral("icon"), isWebAddress(icon) ? icon : QString()},
            {QStringLiteral("hls"), entry.value(QStringLiteral("hls")).toInt() == 1}});
    }
    return stations;
}

// 429 and 503 read as busy, any other 5xx as a server error with its number (502 gives "HTTP
// 502"), and every remaining status, such as 404 or 301, as not the directory's answer.
QString directoryStatusProblem(int status) {
    switch (status) {
    case 413: // the search as a whole, its address or its header fields were too large
    case 414:
    case 431:
        return kDirectorySearchTooLong;
    case 429:
    case 503:
        return kDirectoryBusy;
    default:
        if (status >= 500 && status <= 599)
            return QStringLiteral("电台目录出错（HTTP %1）：请稍后再试").arg(status);
        return kDirectoryNotItsAnswer;
    }
}

// The network manager is a child of the directory and goes with it.
StationDirectory::StationDirectory(DirectorySettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {}

void StationDirectory::search(const QString& field, const QString& text,
                              std::function<void(DirectoryAnswer)> done) {
    // Disabled, cached and fetched searches all answer through done: the first two at once, before
    // search returns, a fetch later from the event loop.
    if (!enabled())
        return done(DirectoryAnswer{false, {}, kDirectoryOff});
    const QString query = directorySearchQuery(field, text);
    QFile cached(cacheFile(query));
    const QFileInfo cachedInfo(cached);
    // The cache is used only when the file exists, is under a day old and opens.
    if (cachedInfo.isFile() &&
        cachedInfo.lastModified().secsTo(QDateTime::currentDateTime()) < kCacheSeconds &&
        cached.open(QIODevice::ReadOnly))
        return done(DirectoryAnswer{true, QJsonDocument::fromJson(cached.readAll()).array(), {}});
    withServer(
        [this, query, done = std::move(done)](const QUrl& server) { fetch(server, query, done); });
}

// The directory asks its clients to spread over its mirrors: "all.<domain>" has an address for
// each, and the mirror is addressed by the name its address maps back to (its certificate's).
void StationDirectory::withServer(std::function<void(QUrl)> next) {
    const QUrl configured(settings_.address);
    // A mirror found earlier is reused until a failed fetch clears it; a configured host not
    // starting with "all." is used as it is.
    if (chosenServer_.isValid() || !configured.host().startsWith(QStringLiteral("all.")))
        return next(chosenServer_.isValid() ? chosenServer_ : configured);
    QHostInfo::lookupHost(configured.host(), this, [this, configured, next](const QHostInfo& all) {
        // With no addresses the configured "all." host is used for this search only, and nothing
        // is remembered.
        if (all.addresses().isEmpty())
            return next(configured);
        const QHostAddress address =
            all.addresses().at(QRandomGenerator::global()->bounded(all.addresses().size()));
        QHostInfo::lookupHost(
            address.toString(), this, [this, configured, next](const QHostInfo& mirror) {
                QUrl server = configured;
                // The reverse name is kept only when the lookup succeeded and gave a name that is
                // not itself an IP literal. Only then is it remembered; otherwise the next search
                // looks again.
                if (mirror.error() == QHostInfo::NoError && !mirror.hostName().isEmpty() &&
                    QHostAddress(mirror.hostName()).isNull()) {
                    server.setHost(mirror.hostName());
                    chosenServer_ = server;
                }
                next(server);
            });
    });
}

namespace {

// Why a fetch was given up before its answer was complete.
enum class GivenUp { No, TooSlow, TooLarge };

DirectoryAnswer failed(const QString& problem) {
    return DirectoryAnswer{false, {}, problem};
}

// The order matters. abort() sets a network error, so giving up is tested first. The HTTP status
// comes before the network error, so that a 503 reads as busy rather than unreachable. A status is
// absent when no HTTP answer came, and that case falls to the error check.
DirectoryAnswer answerOf(QNetworkReply& reply, GivenUp givenUp) {
    if (givenUp == GivenUp::TooSlow)
        return failed(kDirectoryTooSlow);
    if (givenUp == GivenUp::TooLarge)
        return failed(kDirectoryNotItsAnswer);
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() / 100 != 2)
        return failed(directoryStatusProblem(status.toInt()));
    if (reply.error() != QNetworkReply::NoError)
        return failed(kDirectoryUnreachable);
    const std::optional<QJsonArray> stations = directoryStationsOf(reply.readAll());
    if (!stations)
        return failed(kDirectoryNotItsAnswer);
    return DirectoryAnswer{true, *stations, {}};
}

} // namespace

void StationDirectory::fetch(const QUrl& server, const QString& query,
                             std::function<void(DirectoryAnswer)> done) {
    QNetworkRequest request(
        QUrl(server.toString(QUrl::RemovePath | QUrl::StripTrailingSlash) + query));
    request.setHeader(QNetworkRequest::UserAgentHeader, settings_.userAgent);
    QNetworkReply* reply = network_->get(request);
    // Shared by the three give-up handlers and the finished handler, because abort() makes
    // finished fire and only this record tells why.
    auto givenUp = std::make_shared<GivenUp>(GivenUp::No);
    const auto giveUp = [reply, givenUp](GivenUp why) {
        *givenUp = why;
        reply->abort();
    };
    // The timer is a child of the reply, so it goes with it; finished stops it so it cannot abort
    // an answer already complete.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [giveUp] { giveUp(GivenUp::TooSlow); });
    deadline->start(settings_.answerTimeout);
    // An answer larger than any the directory gives is not read to its end, nor at all when it
    // says its length first.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, giveUp] {
        // This checks a declared length before any body arrives.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() >
            kDirectoryAnswerLimit)
            giveUp(GivenUp::TooLarge);
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [giveUp](qint64 received, qint64 total) {
                // downloadProgress also catches answers with no declared length, whose total is
                // -1, once more than the limit has arrived.
                if (received > kDirectoryAnswerLimit || total > kDirectoryAnswerLimit)
                    giveUp(GivenUp::TooLarge);
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, deadline, givenUp, query, done = std::move(done)] {
                deadline->stop();
                // deleteLater keeps the reply readable for the rest of this handler.
                reply->deleteLater();
                const DirectoryAnswer answer = answerOf(*reply, *givenUp);
                if (!answer.ok) {
                    chosenServer_.clear(); // the next search may find a mirror that answers
                    return done(answer);
                }
                // The cache stores the reduced station list, not the directory's raw answer.
                // QSaveFile replaces the file only on commit, so a reader never sees half of it;
                // if it cannot open, the answer simply goes uncached.
                QDir().mkpath(QFileInfo(cacheFile(query)).absolutePath());
                QSaveFile cache(cacheFile(query));
                if (cache.open(QIODevice::WriteOnly)) {
                    cache.write(QJsonDocument(answer.stations).toJson(QJsonDocument::Compact));
                    cache.commit();
                }
                done(answer);
            });
}

QString StationDirectory::cacheFile(const QString& query) const {
    // The name is the SHA-1 hex of the configured address plus the query. A change in either gives
    // another file, while mirrors of one configured address share the cache.
    const QByteArray key =
        QCryptographicHash::hash((settings_.address + query).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    return QDir(settings_.cacheFolder)
        .filePath(QStringLiteral("station-directory/") + QString::fromLatin1(key) +
                  QStringLiteral(".json"));
}

} // namespace quillora
