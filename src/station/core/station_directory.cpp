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
#include <QUrlQuery>

namespace quillora {

namespace {

constexpr int kResultLimit = 40;
constexpr int kTransferTimeoutMs = 10000;
constexpr qint64 kCacheSeconds = 24 * 60 * 60;

bool isWebAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() &&
           (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

} // namespace

QString directorySearchQuery(const QString& field, const QString& text) {
    static const QStringList fields{QStringLiteral("name"), QStringLiteral("language"),
                                    QStringLiteral("tag")};
    QUrlQuery query;
    query.addQueryItem(fields.contains(field) ? field : QStringLiteral("name"), text.trimmed());
    query.addQueryItem(QStringLiteral("hidebroken"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("order"), QStringLiteral("clickcount"));
    query.addQueryItem(QStringLiteral("reverse"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("limit"), QString::number(kResultLimit));
    return QStringLiteral("/json/stations/search?") + query.toString(QUrl::FullyEncoded);
}

QJsonArray directoryStationsOf(const QByteArray& answer) {
    QJsonArray stations;
    for (const QJsonValue& value : QJsonDocument::fromJson(answer).array()) {
        const QJsonObject entry = value.toObject();
        QString stream = entry.value(QStringLiteral("url_resolved")).toString();
        if (stream.isEmpty())
            stream = entry.value(QStringLiteral("url")).toString();
        if (!isWebAddress(stream))
            continue;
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

StationDirectory::StationDirectory(DirectorySettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {}

void StationDirectory::search(const QString& field, const QString& text,
                              std::function<void(DirectoryAnswer)> done) {
    if (!enabled())
        return done(DirectoryAnswer{false, {}, kDirectoryOff});
    const QString query = directorySearchQuery(field, text);
    QFile cached(cacheFile(query));
    const QFileInfo cachedInfo(cached);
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
    if (chosenServer_.isValid() || !configured.host().startsWith(QStringLiteral("all.")))
        return next(chosenServer_.isValid() ? chosenServer_ : configured);
    QHostInfo::lookupHost(configured.host(), this, [this, configured, next](const QHostInfo& all) {
        if (all.addresses().isEmpty())
            return next(configured);
        const QHostAddress address =
            all.addresses().at(QRandomGenerator::global()->bounded(all.addresses().size()));
        QHostInfo::lookupHost(
            address.toString(), this, [this, configured, next](const QHostInfo& mirror) {
                QUrl server = configured;
                if (mirror.error() == QHostInfo::NoError && !mirror.hostName().isEmpty() &&
                    QHostAddress(mirror.hostName()).isNull()) {
                    server.setHost(mirror.hostName());
                    chosenServer_ = server;
                }
                next(server);
            });
    });
}

void StationDirectory::fetch(const QUrl& server, const QString& query,
                             std::function<void(DirectoryAnswer)> done) {
    QNetworkRequest request(
        QUrl(server.toString(QUrl::RemovePath | QUrl::StripTrailingSlash) + query));
    request.setHeader(QNetworkRequest::UserAgentHeader, settings_.userAgent);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, query, done = std::move(done)] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (reply->error() != QNetworkReply::NoError || !document.isArray()) {
            chosenServer_.clear(); // the next search may find a mirror that answers
            return done(DirectoryAnswer{false, {}, kDirectoryUnreachable});
        }
        const QJsonArray stations = directoryStationsOf(body);
        QDir().mkpath(QFileInfo(cacheFile(query)).absolutePath());
        QSaveFile cache(cacheFile(query));
        if (cache.open(QIODevice::WriteOnly)) {
            cache.write(QJsonDocument(stations).toJson(QJsonDocument::Compact));
            cache.commit();
        }
        done(DirectoryAnswer{true, stations, {}});
    });
}

QString StationDirectory::cacheFile(const QString& query) const {
    const QByteArray key =
        QCryptographicHash::hash((settings_.address + query).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    return QDir(settings_.cacheFolder)
        .filePath(QStringLiteral("station-directory/") + QString::fromLatin1(key) +
                  QStringLiteral(".json"));
}

} // namespace quillora
