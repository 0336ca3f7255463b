// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_store.h"

#include "podcast/core/private_files.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

namespace quillora {

namespace {

constexpr int kStoreVersion = 1;

QString dateText(const QDateTime& date) {
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime dateOf(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QJsonArray stringsToJson(const QStringList& strings) {
    return QJsonArray::fromStringList(strings);
}

QStringList stringsOf(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& item : value.toArray())
        strings << item.toString();
    return strings;
}

QJsonObject toJson(const EpisodeRecord& record) {
    const FeedEpisode& e = record.feed;
    QJsonArray transcripts;
    for (const TranscriptLink& link : e.transcripts)
        transcripts.append(
            QJsonObject{{"url", link.url}, {"type", link.type}, {"language", link.language}});
    QJsonObject object{{"key", e.key},
                       {"title", e.title},
                       {"description", e.description},
                       {"published", dateText(e.published)},
                       {"url", e.enclosureUrl},
                       {"type", e.enclosureType},
                       {"length", e.enclosureLength},
                       {"duration", e.durationSeconds},
                       {"transcripts", transcripts},
                       {"chapters", e.chaptersUrl},
                       {"refusal", e.refusal},
                       {"fresh", record.fresh},
                       {"file", record.file},
                       {"transcriptFiles", stringsToJson(record.transcriptFiles)},
                       {"played", record.played},
                       {"position", record.positionMs},
                       {"seenAt", dateText(record.seenAt)},
                       {"downloadedAt", dateText(record.downloadedAt)},
                       {"playedAt", dateText(record.playedAt)},
                       {"dismissed", record.dismissed},
                       {"error", record.error},
                       {"partValidator", QString::fromLatin1(record.partValidator)}};
    return object;
}

EpisodeRecord episodeOf(const QJsonObject& o) {
    EpisodeRecord record;
    FeedEpisode& e = record.feed;
    e.key = o.value("key").toString();
    e.title = o.value("title").toString();
    e.description = o.value("description").toString();
    e.published = dateOf(o.value("published"));
    e.enclosureUrl = o.value("url").toString();
    e.enclosureType = o.value("type").toString();
    e.enclosureLength = o.value("length").toInteger();
    e.durationSeconds = o.value("duration").toInt();
    for (const QJsonValue& item : o.value("transcripts").toArray()) {
        const QJsonObject link = item.toObject();
        e.transcripts << TranscriptLink{link.value("url").toString(), link.value("type").toString(),
                                        link.value("language").toString()};
    }
    e.chaptersUrl = o.value("chapters").toString();
    e.refusal = o.value("refusal").toString();
    record.fresh = o.value("fresh").toBool();
    record.file = o.value("file").toString();
    record.transcriptFiles = stringsOf(o.value("transcriptFiles"));
    record.played = o.value("played").toBool();
    record.positionMs = o.value("position").toInteger();
    record.seenAt = dateOf(o.value("seenAt"));
    record.downloadedAt = dateOf(o.value("downloadedAt"));
    record.playedAt = dateOf(o.value("playedAt"));
    record.dismissed = o.value("dismissed").toBool();
    record.error = o.value("error").toString();
    record.partValidator = o.value("partValidator").toString().toLatin1();
    return record;
}

QJsonObject toJson(const Subscription& s) {
    QJsonArray episodes;
    for (const EpisodeRecord& record : s.episodes)
        episodes.append(toJson(record));
    return QJsonObject{{"id", s.id},
                       {"feedUrl", s.feedUrl},
                       {"title", s.title},
                       {"author", s.author},
                       {"description", s.description},
                       {"link", s.link},
                       {"artworkUrl", s.artworkUrl},
                       {"etag", s.etag},
                       {"lastModified", s.lastModified},
                       {"addedAt", dateText(s.addedAt)},
                       {"checkedAt", dateText(s.checkedAt)},
                       {"error", s.error},
                       {"refusals", stringsToJson(s.refusals)},
                       {"folder", s.folder},
                       {"episodes", episodes}};
}

Subscription subscriptionOf(const QJsonObject& o) {
    Subscription s;
    s.id = o.value("id").toString();
    if (s.id.isEmpty())
        s.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.feedUrl = o.value("feedUrl").toString();
    s.title = o.value("title").toString();
    s.author = o.value("author").toString();
    s.description = o.value("description").toString();
    s.link = o.value("link").toString();
    s.artworkUrl = o.value("artworkUrl").toString();
    s.etag = o.value("etag").toString();
    s.lastModified = o.value("lastModified").toString();
    s.addedAt = dateOf(o.value("addedAt"));
    s.checkedAt = dateOf(o.value("checkedAt"));
    s.error = o.value("error").toString();
    s.refusals = stringsOf(o.value("refusals"));
    s.folder = o.value("folder").toString();
    for (const QJsonValue& item : o.value("episodes").toArray())
        s.episodes << episodeOf(item.toObject());
    return s;
}

// Settings out of their range go back to their defaults.
PodcastSettings settingsOf(const QJsonObject& o) {
    PodcastSettings settings;
    const auto take = [&o](const char* key, int& field, int lowest, int highest) {
        const int value = o.value(QLatin1String(key)).toInt(field);
        if (value >= lowest && value <= highest)
            field = value;
    };
    take("refreshHours", settings.refreshHours, 1, 168);
    take("newestToDownload", settings.newestToDownload, 0, 100);
    take("removePlayedAfterDays", settings.removePlayedAfterDays, 0, 3650);
    return settings;
}

} // namespace

QByteArray storeDocument(const QList<Subscription>& subscriptions,
                         const PodcastSettings& settings) {
    QJsonArray list;
    for (const Subscription& s : subscriptions)
        list.append(toJson(s));
    const QJsonObject root{
        {"version", kStoreVersion},
        {"settings", QJsonObject{{"refreshHours", settings.refreshHours},
                                 {"newestToDownload", settings.newestToDownload},
                                 {"removePlayedAfterDays", settings.removePlayedAfterDays}}},
        {"subscriptions", list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

PodcastStore::PodcastStore(QString path) : path_(std::move(path)) {}

void PodcastStore::load() {
    subscriptions.clear();
    settings = PodcastSettings();
    problem_.clear();
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral("无法读取播客订阅文件 %1：%2").arg(path_, file.errorString());
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonObject root = document.object();
    const QJsonValue list = root.value(QStringLiteral("subscriptions"));
    if (error.error == QJsonParseError::NoError && document.isObject() && list.isArray()) {
        settings = settingsOf(root.value(QStringLiteral("settings")).toObject());
        for (const QJsonValue& item : list.toArray()) {
            Subscription s = subscriptionOf(item.toObject());
            if (!s.feedUrl.isEmpty())
                subscriptions << std::move(s);
        }
        return;
    }
    const QString aside = path_ + QStringLiteral(".bad");
    QFile::remove(aside);
    if (QFile::rename(path_, aside))
        problem_ = QStringLiteral("播客订阅文件已损坏，已另存为 %1").arg(aside);
    else
        problem_ = QStringLiteral("播客订阅文件 %1 已损坏，也无法另存").arg(path_);
}

bool PodcastStore::save() {
    const QString error = writeFileAtomically(path_, storeDocument(subscriptions, settings));
    if (!error.isEmpty()) {
        problem_ = QStringLiteral("无法保存播客订阅：") + error;
        return false;
    }
    problem_.clear();
    return true;
}

void mergeFeed(Subscription& subscription, const Feed& feed, const QDateTime& now,
               bool firstReading, int freshOnFirstReading) {
    if (!feed.title.isEmpty())
        subscription.title = feed.title;
    subscription.author = feed.author;
    subscription.description = feed.description;
    subscription.link = feed.link;
    subscription.artworkUrl = feed.artworkUrl;

    QHash<QString, qsizetype> known;
    for (qsizetype i = 0; i < subscription.episodes.size(); ++i)
        known.insert(subscription.episodes[i].feed.key, i);
    QList<EpisodeRecord> merged;
    merged.reserve(feed.episodes.size());
    QList<bool> taken(subscription.episodes.size(), false);
    for (qsizetype i = 0; i < feed.episodes.size(); ++i) {
        const FeedEpisode& episode = feed.episodes[i];
        const auto it = known.constFind(episode.key);
        if (it != known.constEnd()) {
            EpisodeRecord record = subscription.episodes[*it];
            record.feed = episode;
            taken[*it] = true;
            merged << std::move(record);
            continue;
        }
        EpisodeRecord record;
        record.feed = episode;
        record.fresh = !firstReading || i < freshOnFirstReading;
        record.seenAt = now;
        merged << std::move(record);
    }
    // What the feed no longer lists stays while the listener has it on disk.
    for (qsizetype i = 0; i < subscription.episodes.size(); ++i)
        if (!taken[i] && !subscription.episodes[i].file.isEmpty())
            merged << subscription.episodes[i];
    std::stable_sort(merged.begin(), merged.end(),
                     [](const EpisodeRecord& a, const EpisodeRecord& b) {
                         if (a.feed.published.isValid() != b.feed.published.isValid())
                             return a.feed.published.isValid();
                         return a.feed.published > b.feed.published;
                     });
    subscription.episodes = std::move(merged);
}

} // namespace quillora
