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

// Written into each document as "version".
constexpr int kStoreVersion = 1;

// Invalid dates become empty text, which put() then leaves out; dateOf reads a missing or empty
// value back as an invalid QDateTime, so the round trip holds.
QString dateText(const QDateTime& date) {
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime dateOf(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

// A value that is not an array gives an empty list; items that are not strings become empty
// strings.
QStringList stringsOf(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& item : value.toArray())
        strings << item.toString();
    return strings;
}

// Fields at their default are left out: a store of ten thousand episodes is mostly defaults.
void put(QJsonObject& object, const char* key, const QString& value) {
    // Reading treats a missing key as empty, zero or false, the same as the default, so leaving it
    // out loses nothing.
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}
void put(QJsonObject& object, const char* key, qint64 value) {
    if (value != 0)
        object.insert(QLatin1String(key), value);
}
void put(QJsonObject& object, const char* key, bool value) {
    if (value)
        object.insert(QLatin1String(key), true);
}
void put(QJsonObject& object, const char* key, const QStringList& values) {
    if (!values.isEmpty())
        object.insert(QLatin1String(key), QJsonArray::fromStringList(values));
}

// The keys written here must match those read in episodeOf; the enclosure's fields go under the
// short keys "url", "type" and "length".
QJsonObject toJson(const EpisodeRecord& record) {
    const FeedEpisode& e = record.feed;
    QJsonObject o;
    put(o, "key", e.key);
    put(o, "title", e.title);
    put(o, "description", e.description);
    put(o, "published", dateText(e.published));
    put(o, "url", e.enclosureUrl);
    put(o, "type", e.enclosureType);
    put(o, "length", e.enclosureLength);
    put(o, "duration", qint64(e.durationSeconds));
    if (!e.transcripts.isEmpty()) {
        QJsonArray transcripts;
        for (const TranscriptLink& link : e.transcripts)
            transcripts.append(
                QJsonObject{{"url", link.url}, {"type", link.type}, {"language", link.language}});
        o.insert(QLatin1String("transcripts"), transcripts);
    }
    put(o, "chapters", e.chaptersUrl);
    put(o, "refusal", e.refusal);
    put(o, "fresh", record.fresh);
    put(o, "file", record.file);
    put(o, "transcriptFiles", record.transcriptFiles);
    put(o, "played", record.played);
    put(o, "position", record.positionMs);
    put(o, "seenAt", dateText(record.seenAt));
    put(o, "downloadedAt", dateText(record.downloadedAt));
    put(o, "playedAt", dateText(record.playedAt));
    put(o, "dismissed", record.dismissed);
    put(o, "error", record.error);
    // Latin-1 maps each byte to one character and back, so any validator bytes survive the trip
    // through JSON text.
    put(o, "partValidator", QString::fromLatin1(record.partValidator));
    return o;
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
    // The duration is widened to qint64 in toJson only to pick the integer put(); it is read back
    // as int.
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

// The subscription's own fields; its episodes are written one by one after them.
QJsonObject headOf(const Subscription& s) {
    QJsonObject o;
    put(o, "id", s.id);
    put(o, "feedUrl", s.feedUrl);
    put(o, "title", s.title);
    put(o, "author", s.author);
    put(o, "description", s.description);
    put(o, "link", s.link);
    put(o, "artworkUrl", s.artworkUrl);
    put(o, "etag", s.etag);
    put(o, "lastModified", s.lastModified);
    put(o, "addedAt", dateText(s.addedAt));
    put(o, "checkedAt", dateText(s.checkedAt));
    put(o, "error", s.error);
    put(o, "refusals", s.refusals);
    put(o, "folder", s.folder);
    return o;
}

// One line without blanks, always ending in '}', which storeDocument relies on when it chops the
// last byte.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Subscription subscriptionOf(const QJsonObject& o) {
    Subscription s;
    s.id = o.value("id").toString();
    // A subscription saved without an id gets a new random one, so every loaded subscription has
    // an id; it stays only if the store is saved.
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

// Written an object at a time, never the whole store as one tree of values: that would take
// several times the memory of the text.
QByteArray storeDocument(const QList<Subscription>& subscriptions,
                         const PodcastSettings& settings) {
    // Opening part: the header object is compacted whole, then its closing brace is chopped so
    // that the subscriptions array can be appended as one more member.
    QByteArray document = compact(QJsonObject{
        {"version", kStoreVersion},
        {"settings", QJsonObject{{"refreshHours", settings.refreshHours},
                                 {"newestToDownload", settings.newestToDownload},
                                 {"removePlayedAfterDays", settings.removePlayedAfterDays}}}});
    document.chop(1); // the closing brace
    document += ",\"subscriptions\":[";
    for (qsizetype i = 0; i < subscriptions.size(); ++i) {
        if (i > 0)
            document += ',';
        QByteArray head = compact(headOf(subscriptions[i]));
        // A subscription whose fields are all defaults compacts to "{}", which chops to "{" (size
        // 1), so no comma may come before "episodes"; otherwise one is needed.
        head.chop(1);
        document += head + (head.size() > 1 ? ",\"episodes\":[" : "\"episodes\":[");
        const QList<EpisodeRecord>& episodes = subscriptions[i].episodes;
        for (qsizetype j = 0; j < episodes.size(); ++j) {
            if (j > 0)
                document += ',';
            document += compact(toJson(episodes[j]));
        }
        // Closes this subscription's episodes array and its object; the final "]}" below closes
        // the list and the document.
        document += "]}";
    }
    document += "]}";
    return document;
}

PodcastStore::PodcastStore(QString path) : path_(std::move(path)) {}

void PodcastStore::load() {
    // Everything is reset first, so a missing, unreadable or damaged file leaves an empty store
    // rather than the previous one.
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
    // A parse error, a root that is not an object or a missing "subscriptions" array all count as
    // damage. Subscriptions without a feed address are dropped silently.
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
    // An older ".bad" file is removed so that the rename can succeed; only the latest damaged file
    // is kept. If the rename fails, the damaged file stays at path_.
    QFile::remove(aside);
    if (QFile::rename(path_, aside))
        problem_ = QStringLiteral("播客订阅文件已损坏，已另存为 %1").arg(aside);
    else
        problem_ = QStringLiteral("播客订阅文件 %1 已损坏，也无法另存").arg(path_);
}

bool PodcastStore::save() {
    // An empty string from writeFileAtomically is taken as success.
    const QString error = writeFileAtomically(path_, storeDocument(subscriptions, settings));
    if (!error.isEmpty()) {
        problem_ = QStringLiteral("无法保存播客订阅：") + error;
        return false;
    }
    // A successful save also clears a problem left by load().
    problem_.clear();
    return true;
}

void mergeFeed(Subscription& subscription, const Feed& feed, const QDateTime& now,
               bool firstReading, int freshOnFirstReading) {
    // The title is kept when the feed gives none; the other fields are overwritten even with empty
    // values.
    if (!feed.title.isEmpty())
        subscription.title = feed.title;
    subscription.author = feed.author;
    subscription.description = feed.description;
    subscription.link = feed.link;
    subscription.artworkUrl = feed.artworkUrl;

    // Maps each stored key to its index; if two stored episodes share a key, the later index wins.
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
            // The stored record keeps the listener's state and takes the feed's new description of
            // the episode.
            EpisodeRecord record = subscription.episodes[*it];
            record.feed = episode;
            taken[*it] = true;
            merged << std::move(record);
            continue;
        }
        EpisodeRecord record;
        record.feed = episode;
        // On later readings every new episode is fresh; on the first only those at feed positions
        // below freshOnFirstReading. With 3, positions 0, 1 and 2 are fresh and the rest are not.
        record.fresh = !firstReading || i < freshOnFirstReading;
        record.seenAt = now;
        merged << std::move(record);
    }
    // What the feed no longer lists stays while the listener has it on disk.
    for (qsizetype i = 0; i < subscription.episodes.size(); ++i)
        if (!taken[i] && !subscription.episodes[i].file.isEmpty())
            merged << subscription.episodes[i];
    // Dated episodes come before undated ones, newest first; stable sorting keeps equal and
    // undated ones in merge order, the feed's episodes before the kept downloads.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const EpisodeRecord& a, const EpisodeRecord& b) {
                         if (a.feed.published.isValid() != b.feed.published.isValid())
                             return a.feed.published.isValid();
                         return a.feed.published > b.feed.published;
                     });
    subscription.episodes = std::move(merged);
}

} // namespace quillora
