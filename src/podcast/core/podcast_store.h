// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/feed.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quillora {

// An episode of a subscription: what the feed last said of it, and what the listener did.
struct EpisodeRecord {
    FeedEpisode feed;
    // Came with a refresh after the subscription began (or was among the newest then), and not
    // yet listened to.
    bool fresh = false;
    // The sound and transcripts, relative to the podcast folder; empty when not downloaded.
    QString file;
    QStringList transcriptFiles;
    bool played = false;
    qint64 positionMs = 0; // where the player last stopped in it
    QDateTime seenAt;
    QDateTime downloadedAt;
    QDateTime playedAt;
    // Deleted by the listener: not downloaded again by itself.
    bool dismissed = false;
    QString error; // the last download's failure, in words
    // The validator of the answer a partial download began with.
    QByteArray partValidator;
};

struct Subscription {
    // Stays the same when the feed moves to another address.
    QString id;
    QString feedUrl;
    QString title;
    QString author;
    QString description;
    QString link;
    QString artworkUrl;
    // The last answer's validators, for a conditional refresh.
    QString etag;
    QString lastModified;
    QDateTime addedAt;
    QDateTime checkedAt;
    // Why the last refresh failed, in words; empty when it did not.
    QString error;
    // Addresses of the feed that were refused at the last refresh.
    QStringList refusals;
    // The folder of its episodes, relative to the podcast folder; chosen at the first download.
    QString folder;
    QList<EpisodeRecord> episodes; // newest first
};

struct PodcastSettings {
    int refreshHours = 6;
    // Downloaded by themselves: the newest episodes of every feed, and a new subscription's.
    int newestToDownload = 1;
    // Played episodes are removed after this many days; 0 keeps them.
    int removePlayedAfterDays = 0;

    bool operator==(const PodcastSettings&) const = default;
};

// The subscriptions and the state of their episodes, in one file of the user's data folder,
// written whole or not at all.
class PodcastStore {
public:
    explicit PodcastStore(QString path);

    // A missing file is no subscriptions; a damaged one is moved aside to "<file>.bad" (never
    // emptied in place) and said in problem().
    void load();
    // False, with problem() saying why, when the file could not be written.
    bool save();
    QString problem() const { return problem_; }
    QString path() const { return path_; }

    QList<Subscription> subscriptions;
    PodcastSettings settings;

private:
    QString path_;
    QString problem_;
};

// Takes a feed's fresh reading into a subscription: new episodes are added (fresh, but on the
// first reading only the newest few), known ones keep the listener's state, episodes the feed
// no longer lists are kept only while they are downloaded.
void mergeFeed(Subscription& subscription, const Feed& feed, const QDateTime& now,
               bool firstReading, int freshOnFirstReading);

QByteArray storeDocument(const QList<Subscription>& subscriptions, const PodcastSettings& settings);

} // namespace quillora
