// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_store.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Builds fixed UTC instants that differ only in day and hour, so times that are saved and reloaded
// compare exactly whatever the machine's time zone.
QDateTime utc(int day, int hour = 12) {
    return QDateTime(QDate(2024, 6, day), QTime(hour, 0), QTimeZone::utc());
}

// The key also forms the title and the enclosure address, so two episodes made here differ only by
// key and publication day.
FeedEpisode feedEpisode(const QString& key, int day) {
    FeedEpisode e;
    e.key = key;
    e.title = QStringLiteral("Episode ") + key;
    e.published = utc(day);
    e.enclosureUrl = QStringLiteral("https://example.org/%1.mp3").arg(key);
    return e;
}

// Fills every stored field, including multi-line text, quoted validators and non-ASCII messages,
// so a save and load round trip shows whether any field is dropped or altered.
Subscription sample() {
    Subscription s;
    s.id = "id-1";
    s.feedUrl = "https://example.org/feed.xml";
    s.title = "Learning English";
    s.author = "Broadcaster";
    s.description = "Line one\nLine two";
    s.link = "https://example.org/";
    s.artworkUrl = "https://example.org/art.jpg";
    s.etag = "\"v7\"";
    s.lastModified = "Sat, 29 Jun 2024 10:00:00 GMT";
    s.addedAt = utc(1);
    s.checkedAt = utc(29, 10);
    s.error = "更新失败：服务器出错（503）";
    s.refusals = QStringList{"封面不是 http 或 https 地址，已拒绝：ftp://x"};
    s.folder = "Learning English";
    EpisodeRecord e;
    e.feed = feedEpisode("a", 28);
    e.feed.enclosureType = "audio/mpeg";
    e.feed.enclosureLength = 1234567;
    e.feed.durationSeconds = 372;
    e.feed.transcripts = {{"https://example.org/a.vtt", "text/vtt", "en"}};
    e.feed.chaptersUrl = "https://example.org/a.json";
    e.fresh = true;
    e.file = "Learning English/2024-06-28 Episode a.mp3";
    e.transcriptFiles = {"Learning English/2024-06-28 Episode a.vtt"};
    e.played = true;
    e.positionMs = 65000;
    e.seenAt = utc(28, 13);
    e.downloadedAt = utc(28, 14);
    e.playedAt = utc(29, 9);
    e.dismissed = false;
    e.error = "原文下载失败：服务器上没有这个文件（404）";
    e.partValidator = "\"part\"";
    s.episodes << e;
    return s;
}

} // namespace

// Saves one full and one bare subscription into a subfolder that does not exist yet, then reads
// them back through a second store.
TEST(PodcastStoreTest, WhatIsSavedComesBackAndIsPrivate) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("data/podcasts.json");
    PodcastStore store(path);
    Subscription bare; // nothing but its address yet
    bare.id = "id-2";
    bare.feedUrl = "https://example.org/other.xml";
    store.subscriptions << sample() << bare;
    store.settings = PodcastSettings{3, 2, 14};
    ASSERT_TRUE(store.save()) << store.problem().toStdString();

    PodcastStore again(path);
    again.load();
    EXPECT_TRUE(again.problem().isEmpty());
    EXPECT_EQ(again.settings, (PodcastSettings{3, 2, 14}));
    ASSERT_EQ(again.subscriptions.size(), 2);
    const Subscription& s = again.subscriptions[0];
    const Subscription expected = sample();
    // Comparing the serialised documents checks every field at once, so a field lost on load fails
    // here even where no single check below names it.
    EXPECT_EQ(storeDocument(again.subscriptions, again.settings),
              storeDocument({expected, bare}, PodcastSettings{3, 2, 14}));
    EXPECT_EQ(again.subscriptions[1].feedUrl, bare.feedUrl);
    EXPECT_TRUE(again.subscriptions[1].episodes.isEmpty());
    EXPECT_EQ(s.checkedAt, expected.checkedAt);
    EXPECT_EQ(s.episodes[0].feed.transcripts, expected.episodes[0].feed.transcripts);
    EXPECT_EQ(s.episodes[0].partValidator, "\"part\"");

    // The mask keeps Qt's owner, group and other permission bits and leaves out the current-user
    // bits; the file must be readable and writable by its owner alone.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // The data folder that save created must give group and others no access at all.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & 0x0077, 0);
}

// Each damaged input, whether truncated JSON, an array, an object without subscriptions, or binary
// bytes, must leave the store empty, move the file to path plus ".bad" unchanged, and name that
// path in the problem text.
TEST(PodcastStoreTest, ADamagedStoreIsKeptAsideAndSaid) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("podcasts.json");
    const QByteArray damaged[] = {"{\"subscriptions\": [", "[1, 2, 3]", "{\"other\": true}",
                                  QByteArray("\0\0\xff", 3)};
    for (const QByteArray& bytes : damaged) {
        // The same path is written again on each pass, so each load must replace the ".bad" file
        // left by the previous case, because the aside file's content is checked against the
        // current bytes.
        ASSERT_TRUE(test::writeFile(path, bytes));
        PodcastStore store(path);
        store.load();
        EXPECT_TRUE(store.subscriptions.isEmpty());
        EXPECT_TRUE(store.problem().contains("已损坏")) << store.problem().toStdString();
        EXPECT_TRUE(store.problem().contains(path + ".bad"));
        EXPECT_FALSE(QFile::exists(path));
        QFile aside(path + ".bad");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
    }
    // No file yet is no problem.
    QFile::remove(path);
    // A missing file loads as an empty store with no problem, which is not how a damaged file is
    // treated.
    PodcastStore fresh(path);
    fresh.load();
    EXPECT_TRUE(fresh.problem().isEmpty());
}

// Each setting is out of range in its own way (zero, negative, far too large), and all three must
// fall back to the default-constructed values.
TEST(PodcastStoreTest, SettingsOutOfRangeGoBackToTheirDefaults) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("podcasts.json");
    ASSERT_TRUE(test::writeFile(path, R"({"subscriptions": [], "settings": {"refreshHours": 0,
        "newestToDownload": -3, "removePlayedAfterDays": 99999}})"));
    PodcastStore store(path);
    store.load();
    EXPECT_EQ(store.settings, PodcastSettings());
}

TEST(PodcastStoreTest, AFreshReadingKeepsWhatTheListenerDid) {
    Subscription s;
    s.id = "f";
    Feed first;
    first.title = "Feed";
    first.episodes = {feedEpisode("c", 3), feedEpisode("b", 2), feedEpisode("a", 1)};
    // This is the first reading (true) with 1 as the last argument, so of the three episodes only
    // the newest, c, becomes fresh.
    mergeFeed(s, first, utc(10), true, 1);
    ASSERT_EQ(s.episodes.size(), 3);
    // On the first reading only the newest are new.
    EXPECT_TRUE(s.episodes[0].fresh);
    EXPECT_FALSE(s.episodes[1].fresh);
    EXPECT_FALSE(s.episodes[2].fresh);
    EXPECT_EQ(s.episodes[0].seenAt, utc(10));

    // These are the listener's marks: b is played and a is downloaded, and the next reading must
    // keep both although the feed retitles b and drops a.
    s.episodes[1].played = true;                  // b
    s.episodes[2].file = "Feed/2024-06-01 a.mp3"; // a, downloaded
    Feed second = first;
    second.title = "Feed, renamed";
    second.episodes = {feedEpisode("d", 4), feedEpisode("c", 3), feedEpisode("b", 2)};
    second.episodes[2].title = "b, retitled";
    // On this later reading d appears for the first time and is marked fresh with this reading's
    // time, even with 0 as the last argument.
    mergeFeed(s, second, utc(11), false, 0);
    QStringList keys;
    for (const EpisodeRecord& e : s.episodes)
        keys << e.feed.key;
    // The feed's newest first; a, gone from the feed, stays while it is on disk.
    EXPECT_EQ(keys, (QStringList{"d", "c", "b", "a"}));
    EXPECT_EQ(s.title, "Feed, renamed");
    EXPECT_TRUE(s.episodes[0].fresh);
    EXPECT_EQ(s.episodes[0].seenAt, utc(11));
    EXPECT_TRUE(s.episodes[2].played);
    EXPECT_EQ(s.episodes[2].feed.title, "b, retitled");
    EXPECT_EQ(s.episodes[3].file, "Feed/2024-06-01 a.mp3");

    // Once it is gone from the disk too, it goes.
    s.episodes[3].file.clear();
    // Once a's file is cleared, merging the same feed again drops a, leaving d, c and b.
    mergeFeed(s, second, utc(12), false, 0);
    EXPECT_EQ(s.episodes.size(), 3);
}
