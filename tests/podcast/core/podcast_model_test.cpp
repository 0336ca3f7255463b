// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_paths.h"
#include "podcast/support/podcast_setup.h"
#include "support/files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

using test::readFile;

// PodcastSetup supplies the model, server, feed, mp3s, clock, dialogs, positions and played used
// below. SetUp stops the test when prepare() returns false, and the message ties that to sox
// making an MP3.
class PodcastModelTest : public ::testing::Test, public test::PodcastSetup {
protected:
    void SetUp() override { ASSERT_TRUE(prepare()) << "sox could not make an MP3"; }
};

} // namespace

// With default settings only the newest episode is fetched. Lesson 3 at row 0 is saved as "<feed
// title>/<date> <episode title>.mp3", with its transcript beside it as .vtt under the same base
// name. No request reaches the two older audio paths.
TEST_F(PodcastModelTest, ANewSubscriptionDownloadsItsNewestEpisodeWithTheTranscriptBesideIt) {
    model->start();
    subscribe();
    const Subscription& s = only();
    EXPECT_EQ(s.title, "Learning English Daily");
    EXPECT_EQ(s.feedUrl, server.url("/feed.xml"));
    ASSERT_EQ(s.episodes.size(), 3);
    const QString expected = "Learning English Daily/2024-06-30 Lesson 3.mp3";
    EXPECT_EQ(s.episodes[0].file, expected);
    // Rows run newest first, so row 0 (Lesson 3) must hold mp3s[2], the third recording.
    EXPECT_EQ(readFile(podcastFile(expected)), mp3s[2]);
    EXPECT_EQ(readFile(podcastFile("Learning English Daily/2024-06-30 Lesson 3.vtt")),
              test::vttTranscript());
    EXPECT_TRUE(s.episodes[1].file.isEmpty());
    EXPECT_TRUE(s.episodes[2].file.isEmpty());
    EXPECT_EQ(server.requestsFor("/audio/2.mp3").size() + server.requestsFor("/audio/1.mp3").size(),
              0);

    // What the window shows.
    EXPECT_EQ(model->currentFeed(), 0);
    EXPECT_EQ(stateOf(0), "已下载");
    EXPECT_EQ(stateOf(1), "");
    // The subscription row shows the title followed by a count of new episodes. Here it is 1: only
    // the one downloaded episode, which has not been listened to, counts.
    const QString line =
        model->subscriptions().data(model->subscriptions().index(0), Qt::DisplayRole).toString();
    EXPECT_EQ(line, "Learning English Daily（1 个新节目）");
    EXPECT_EQ(model->episodes().data(model->episodes().index(0, EpisodeTable::LengthColumn),
                                     Qt::DisplayRole),
              "06:12");
    EXPECT_EQ(model->episodes().data(model->episodes().index(0, EpisodeTable::DateColumn),
                                     Qt::DisplayRole),
              "2024-06-30");

    // The store is on disk, private; nothing asked the listener anything.
    model->saveNow();
    // 0x0077 masks the group and other bits of QFile::Permissions. Zero means only the owner has
    // any access to the store and to the podcast folder.
    const QString store = QDir(root.path()).filePath("data/podcasts.json");
    EXPECT_TRUE(readFile(store).contains("Lesson 3"));
    EXPECT_EQ(QFileInfo(store).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(model->podcastFolder()).permissions() & 0x0077, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Each downloadChanged signal during the download of row 1 records the progress cell and the
// state. The first state shows the download started at once, the progress passes through 100%, and
// the cell is empty again at the end. ProgressRole never drops below -1.
TEST_F(PodcastModelTest, ADownloadsProgressIsShownOnItsEpisode) {
    model->start();
    subscribe();
    QStringList progress;
    QStringList states;
    QObject::connect(model.get(), &PodcastModel::downloadChanged, [&] {
        const QModelIndex row = model->episodes().index(1, EpisodeTable::ProgressColumn);
        progress << row.data(Qt::DisplayRole).toString();
        states << stateOf(1);
        EXPECT_GE(row.data(ProgressRole).toInt(), -1);
    });
    model->downloadEpisode(1);
    ASSERT_TRUE(
        test::waitUntil([this] { return idle() && !only().episodes[1].file.isEmpty(); }, 30000));
    EXPECT_EQ(states.first(), "正在下载"); // a place was free: it did not wait

    EXPECT_EQ(states.last(), "已下载");
    EXPECT_TRUE(progress.contains("100%")) << progress.join(' ').toStdString();
    EXPECT_EQ(progress.last(), "");
}

TEST_F(PodcastModelTest, TheNewestFewAreDownloadedAsTheSettingSays) {
    model->start();
    // The middle value is how many of the newest episodes are fetched on subscribing: two here,
    // three with {6, 3, 3} further down.
    model->setSettings(PodcastSettings{6, 2, 0});
    subscribe();
    EXPECT_FALSE(only().episodes[0].file.isEmpty());
    EXPECT_FALSE(only().episodes[1].file.isEmpty());
    EXPECT_TRUE(only().episodes[2].file.isEmpty());
    EXPECT_EQ(model->newEpisodeCount(only()), 2);
}

// The second fetch sends the stored ETag as If-None-Match, and episodes and error stay as they
// were. A Lesson 4 is then prepended and published under a new ETag. It appears at row 0 marked
// fresh and is downloaded automatically, the new ETag is stored, and two episodes now count as
// new.
TEST_F(PodcastModelTest, AnUnchangedFeedIsAnswered304AndANewEpisodeArrivesNewAndDownloaded) {
    model->start();
    subscribe();
    refreshAndWait();
    const QList<test::SeenRequest> asked = server.requestsFor("/feed.xml");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(only().episodes.size(), 3);
    EXPECT_TRUE(only().error.isEmpty());

    feed.episodes.prepend(episode(4, 30));
    // Dated one day after Lesson 3, the new episode is the newest in the feed.
    feed.episodes[0].published = QDateTime(QDate(2024, 7, 1), QTime(6, 0), QTimeZone::utc());
    publishFeed(feed, "\"v2\"");
    refreshAndWait();
    ASSERT_EQ(only().episodes.size(), 4);
    EXPECT_EQ(only().episodes[0].feed.title, "Lesson 4");
    EXPECT_TRUE(only().episodes[0].fresh);
    EXPECT_EQ(readFile(podcastFile(only().episodes[0].file)), mp3s[3]);
    EXPECT_EQ(only().etag, "\"v2\"");
    EXPECT_EQ(model->newEpisodeCount(only()), 2);
}

// The feed is republished at /new-home.xml while /feed.xml redirects there. After a 302 the stored
// address stays /feed.xml. After a 301 it becomes /new-home.xml and is written to the store.
TEST_F(PodcastModelTest, APermanentRedirectMovesTheStoredAddressAndATemporaryOneDoesNot) {
    model->start();
    subscribe();
    publishFeed(feed, "\"v1\"", "/new-home.xml");
    test::Resource temporary;
    temporary.status = 302;
    temporary.location = "/new-home.xml";
    server.put("/feed.xml", temporary);
    refreshAndWait();
    EXPECT_EQ(only().feedUrl, server.url("/feed.xml"));

    test::Resource permanent;
    permanent.status = 301;
    permanent.location = "/new-home.xml";
    server.put("/feed.xml", permanent);
    refreshAndWait();
    EXPECT_EQ(only().feedUrl, server.url("/new-home.xml"));
    EXPECT_TRUE(only().error.isEmpty());
    model->saveNow();
    EXPECT_TRUE(readFile(QDir(root.path()).filePath("data/podcasts.json"))
                    .contains(server.url("/new-home.xml").toUtf8()));

    // Counting /feed.xml requests before and after a refresh shows that, after the 301, only the
    // new address is asked.
    const qsizetype before = server.requestsFor("/feed.xml").size();
    refreshAndWait();
    EXPECT_EQ(server.requestsFor("/feed.xml").size(), before); // asked at its new home only
}

// Two feeds fail in one refresh, one with a 404 and one with a truncated RSS body. Each error
// lands on its own subscription and keeps the episodes read earlier. The first shows in the row's
// tooltip and as a ⚠ suffix, and no dialog opens. Republishing clears the first error at the next
// refresh.
TEST_F(PodcastModelTest, AFeedThatFailsIsSaidOnThatFeedAndNowhereElse) {
    test::FixtureFeed other;
    other.title = "Other Feed";
    publishFeed(other, "\"o1\"", "/other.xml");
    model->start();
    subscribe();
    subscribe("/other.xml");
    ASSERT_EQ(model->subscriptionData().size(), 2);

    test::Resource gone;
    gone.status = 404;
    server.put("/feed.xml", gone);
    test::Resource broken;
    broken.body = "<rss version=\"2.0\"><channel><title>Broken";
    server.put("/other.xml", broken);
    refreshAndWait();
    const Subscription& first = model->subscriptionData()[0];
    const Subscription& second = model->subscriptionData()[1];
    EXPECT_TRUE(first.error.contains("404")) << first.error.toStdString();
    EXPECT_TRUE(second.error.contains("格式有误")) << second.error.toStdString();
    EXPECT_EQ(first.episodes.size(), 3); // what was read before stays
    const QModelIndex row = model->subscriptions().index(0);
    EXPECT_TRUE(model->subscriptions().data(row, Qt::ToolTipRole).toString().contains("404"));
    EXPECT_TRUE(model->subscriptions().data(row, Qt::DisplayRole).toString().endsWith("⚠"));
    // Spinning briefly gives any queued dialog a chance to appear before checking that none did.
    test::spin(50);
    EXPECT_TRUE(dialogs.shown.isEmpty()); // never a box per feed

    publishFeed(feed, "\"v3\"");
    refreshAndWait();
    EXPECT_TRUE(model->subscriptionData()[0].error.isEmpty());
}

// The test runs once with the answer keep and once with the answer delete. The answer decides
// whether both the sound and its .vtt survive. Either way the subscription and its episode rows
// are gone and currentFeed is -1. The folder is removed at the end of each pass, so the second
// pass subscribes into an empty folder.
TEST_F(PodcastModelTest, UnsubscribingAsksWhetherTheDownloadedFilesStay) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        model->start();
        subscribe();
        const QString sound = podcastFile(only().episodes[0].file);
        ASSERT_TRUE(QFile::exists(sound));
        dialogs.shown.clear();
        dialogs.questionAnswers = {keep};
        model->unsubscribe(0);
        ASSERT_TRUE(test::waitUntil([this] { return model->subscriptionData().isEmpty(); }));
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.contains("保留已下载的节目文件"));
        EXPECT_EQ(QFile::exists(sound), keep);
        EXPECT_EQ(QFile::exists(QFileInfo(sound).dir().filePath("2024-06-30 Lesson 3.vtt")), keep);
        EXPECT_EQ(model->currentFeed(), -1);
        EXPECT_EQ(model->episodes().rowCount(), 0);
        QDir(model->podcastFolder()).removeRecursively();
    }
}

// A downloaded episode plays at once with its transcript path and loses its fresh mark. An episode
// not yet downloaded is fetched first, so played grows only when that download ends. Lesson 1 has
// no transcript, so its transcript path is empty.
TEST_F(PodcastModelTest, PlayingOpensTheEpisodeWithItsTranscriptOrDownloadsItFirst) {
    model->start();
    subscribe();
    model->playEpisode(0);
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0].sound, podcastFile("Learning English Daily/2024-06-30 Lesson 3.mp3"));
    EXPECT_EQ(played[0].transcript, podcastFile("Learning English Daily/2024-06-30 Lesson 3.vtt"));
    EXPECT_FALSE(only().episodes[0].fresh);

    model->playEpisode(2);
    EXPECT_EQ(played.size(), 1);
    ASSERT_TRUE(test::waitUntil([this] { return played.size() == 2; }, 30000));
    EXPECT_EQ(played[1].sound, podcastFile("Learning English Daily/2024-06-28 Lesson 1.mp3"));
    EXPECT_EQ(played[1].transcript, "");
    EXPECT_EQ(readFile(played[1].sound), mp3s[0]);
}

TEST_F(PodcastModelTest, PositionsAndPlayedShowInTheEpisodeState) {
    model->start();
    subscribe();
    // positions maps an episode's absolute file path to a position in milliseconds, so 65000 shows
    // as 01:05. Once started, the episode no longer counts as new.
    positions.insert(podcastFile(only().episodes[0].file), 65000);
    model->updatePositions();
    EXPECT_EQ(stateOf(0), "听到 01:05");
    EXPECT_EQ(model->newEpisodeCount(only()), 0);
    model->markPlayed(1);
    EXPECT_EQ(stateOf(1), "已听完");
    // playedAt takes the fixture clock's time, so the removal test below can advance that clock
    // past it.
    EXPECT_EQ(only().episodes[1].playedAt, clock.now());
}

// With three days set, played episodes lose their files three days after playedAt. Row 0 loses
// both its sound and its transcript but stays listed as played. Row 1 has a saved position and row
// 2 has a .dictation.txt beside its sound, and both keep their files.
TEST_F(PodcastModelTest, PlayedEpisodesGoAfterTheirDaysUnlessTheLearnerKeepsThem) {
    model->start();
    model->setSettings(PodcastSettings{6, 3, 3});
    subscribe();
    ASSERT_EQ(only().episodes.size(), 3);
    for (int row = 0; row < 3; ++row)
        ASSERT_FALSE(only().episodes[row].file.isEmpty());
    const QString kept = podcastFile(only().episodes[1].file);
    const QString dictated = podcastFile(only().episodes[2].file);
    positions.insert(kept, 42000);
    ASSERT_TRUE(test::writeFile(QFileInfo(dictated).dir().filePath(
                                    QFileInfo(dictated).completeBaseName() + ".dictation.txt"),
                                "good morning"));
    const QString gone = podcastFile(only().episodes[0].file);
    const QString goneTranscript = podcastFile(only().episodes[0].transcriptFiles.value(0));
    ASSERT_TRUE(QFile::exists(goneTranscript));
    for (int row = 0; row < 3; ++row)
        model->markPlayed(row);

    // Two days is short of three, so removeOldPlayedEpisodes leaves every file in place.
    clock.advanceSeconds(2 * 24 * 3600);
    model->removeOldPlayedEpisodes();
    EXPECT_TRUE(QFile::exists(gone));

    clock.advanceSeconds(24 * 3600);
    // One more day reaches three days. refreshDue also removes old played files, as the sound
    // vanishing here shows.
    model->refreshDue();
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_FALSE(QFile::exists(goneTranscript));
    EXPECT_TRUE(only().episodes[0].file.isEmpty());
    EXPECT_EQ(stateOf(0), "已听完");
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(dictated));
}

// Declining the question keeps the file. Accepting deletes it and clears the episode's state. A
// later refresh under a new ETag does not fetch it again, since /audio/3.mp3 stays at one request.
// downloadEpisode can still fetch it on demand.
TEST_F(PodcastModelTest, ADeletedEpisodeAsksFirstAndIsNotDownloadedAgainByItself) {
    model->start();
    subscribe();
    const QString sound = podcastFile(only().episodes[0].file);
    dialogs.questionAnswers = {false};
    model->deleteEpisode(0);
    test::spin(50);
    EXPECT_TRUE(QFile::exists(sound));
    dialogs.questionAnswers = {true};
    model->deleteEpisode(0);
    ASSERT_TRUE(test::waitUntil([&sound] { return !QFile::exists(sound); }));
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(stateOf(0), "");

    publishFeed(feed, "\"v9\"");
    refreshAndWait();
    EXPECT_TRUE(only().episodes[0].file.isEmpty());
    EXPECT_EQ(server.requestsFor("/audio/3.mp3").size(), 1);

    model->downloadEpisode(0); // the listener can still ask for it
    ASSERT_TRUE(
        test::waitUntil([this] { return idle() && !only().episodes[0].file.isEmpty(); }, 30000));
}

// Two enclosures fail at subscribe time. The 404 address is requested and its status is named in
// the state. The ftp address is refused without a request, also when asked for by hand, so the
// server sees only the feed and the missing sound. No file is left at the top of the podcast
// folder.
TEST_F(PodcastModelTest, DownloadFailuresAreSaidOnTheEpisode) {
    feed.episodes[0].enclosureUrl = server.url("/audio/gone.mp3");
    feed.episodes[1].enclosureUrl = "ftp://127.0.0.1/audio/2.mp3";
    publishFeed(feed, "\"v1\"");
    model->start();
    subscribe();
    EXPECT_EQ(stateOf(0), "下载失败：服务器上没有这个文件（404）");
    EXPECT_TRUE(stateOf(1).startsWith("无法下载：节目文件不是 http 或 https 地址"))
        << stateOf(1).toStdString();
    model->downloadEpisode(1);
    EXPECT_TRUE(stateOf(1).contains("不是 http 或 https")) << stateOf(1).toStdString();
    EXPECT_TRUE(server.requests().size() == 2); // the feed and the missing sound only
    const QStringList files = QDir(model->podcastFolder()).entryList(QDir::Files);
    EXPECT_TRUE(files.isEmpty());
}

// The titles hold .. sequences, separators and a right-to-left override. Canonically, the sound's
// grandparent is the podcast folder itself, and nothing named outside appears at the root. The
// expected name shows leading dots dropped, each separator turned into -, and the override
// removed.
TEST_F(PodcastModelTest, HostileTitlesDownloadInsideThePodcastFolder) {
    feed.title = "../../../outside";
    feed.episodes[0].title = "../../etc/passwd\u202e3pm.exe";
    publishFeed(feed, "\"v1\"");
    model->start();
    subscribe();
    const QString sound = podcastFile(only().episodes[0].file);
    ASSERT_TRUE(QFile::exists(sound));
    const QString folder = QFileInfo(model->podcastFolder()).canonicalFilePath();
    EXPECT_EQ(QFileInfo(QFileInfo(sound).canonicalPath()).canonicalPath(), folder);
    // The separators are gone, and with them any way up: ".." inside a name is only dots.
    EXPECT_EQ(QFileInfo(sound).fileName(), "2024-06-30 -..-etc-passwd3pm.exe.mp3");
    EXPECT_FALSE(QFile::exists(QDir(root.path()).filePath("outside")));
}

// A store that does not parse is copied to podcasts.json.bad with its bytes unchanged. A notice
// reports it, and the model starts with no subscriptions.
TEST_F(PodcastModelTest, ADamagedStoreIsSaidAtStartAndKeptAside) {
    const QString store = QDir(root.path()).filePath("data/podcasts.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    ASSERT_TRUE(test::writeFile(store, "{ damaged"));
    model->start();
    EXPECT_TRUE(model->notice().contains("已损坏")) << model->notice().toStdString();
    EXPECT_EQ(readFile(store + ".bad"), "{ damaged");
    EXPECT_TRUE(model->subscriptionData().isEmpty());
}

// saveNow before start() leaves the existing store byte for byte as it was, since the model has
// not read it yet. start(false) then loads its one subscription, and refreshing() is false right
// after.
TEST_F(PodcastModelTest, NothingIsWrittenOverTheStoreBeforeItWasRead) {
    const QString store = QDir(root.path()).filePath("data/podcasts.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    const QByteArray listeners =
        R"({"subscriptions": [{"id": "a", "feedUrl": "https://e.org/f"}]})";
    ASSERT_TRUE(test::writeFile(store, listeners));
    model->setSettings(PodcastSettings{12, 2, 0});
    model->saveNow();
    EXPECT_EQ(readFile(store), listeners);
    model->start(false);
    EXPECT_EQ(model->subscriptionData().size(), 1);
    EXPECT_FALSE(model->refreshing());
}

// Destroying the model writes out pending saves. A new model on the same root restores the
// downloaded file and the played state. It also restores the ETag, which the refresh at start
// sends as If-None-Match "v1".
TEST_F(PodcastModelTest, TheStoreBringsBackEveryEpisodeState) {
    model->start();
    subscribe();
    model->markPlayed(2);
    model.reset(); // saves what waits to be saved
    makeModel();
    model->start();
    ASSERT_EQ(model->subscriptionData().size(), 1);
    EXPECT_FALSE(only().episodes[0].file.isEmpty());
    EXPECT_TRUE(only().episodes[2].played);
    EXPECT_EQ(stateOf(0), "已下载");
    EXPECT_EQ(stateOf(2), "已听完");
    ASSERT_TRUE(test::waitUntil([this] { return idle(); }, 30000));
    EXPECT_EQ(server.requestsFor("/feed.xml").last().header("If-None-Match"), "\"v1\"");
}

// After a restart every feed is refreshed at once. 5*3600+3599 = 21599 s is one second short of
// the interval, and no fetch happens. One more second makes 21600 s, six hours, and refreshDue
// fetches again.
TEST_F(PodcastModelTest, FeedsAreRefreshedAtStartAndWhenTheirHoursHavePassed) {
    model->start();
    subscribe();
    model.reset();
    makeModel();
    model->start(); // at start
    ASSERT_TRUE(test::waitUntil([this] { return idle(); }, 30000));
    EXPECT_EQ(server.requestsFor("/feed.xml").size(), 2);

    clock.advanceSeconds(5 * 3600 + 3599);
    model->refreshDue();
    ASSERT_TRUE(test::waitUntil([this] { return idle(); }, 30000));
    EXPECT_EQ(server.requestsFor("/feed.xml").size(), 2);
    clock.advanceSeconds(1);
    model->refreshDue();
    ASSERT_TRUE(test::waitUntil([this] { return idle(); }, 30000));
    EXPECT_EQ(server.requestsFor("/feed.xml").size(), 3);
}

TEST_F(PodcastModelTest, OpmlImportSubscribesAndExportListsTheSubscriptions) {
    test::FixtureFeed other;
    other.title = "Other & Feed";
    publishFeed(other, "\"o1\"", "/other.xml");
    const QString list = QDir(root.path()).filePath("import.opml");
    ASSERT_TRUE(test::writeFile(
        list, QStringLiteral("<opml version=\"2.0\"><body><outline text=\"a\" xmlUrl=\"%1\"/>"
                             "<outline text=\"b\" xmlUrl=\"%2\"/><outline text=\"c\" "
                             "xmlUrl=\"file:///etc/passwd\"/></body></opml>")
                  .arg(server.url("/feed.xml"), server.url("/other.xml"))
                  .toUtf8()));
    model->start();
    dialogs.fileAnswers = {list};
    model->askToImportOpml();
    ASSERT_TRUE(
        test::waitUntil([this] { return model->subscriptionData().size() == 2 && idle(); }, 30000));
    EXPECT_TRUE(model->notice().contains("导入 2 个订阅")) << model->notice().toStdString();
    EXPECT_TRUE(model->notice().contains("1 个地址不是 http 或 https"));

    const QString exported = QDir(root.path()).filePath("export.opml");
    dialogs.fileAnswers = {exported};
    model->askToExportOpml();
    ASSERT_TRUE(test::waitUntil([&exported] { return QFile::exists(exported); }));
    const QByteArray written = readFile(exported);
    EXPECT_TRUE(written.contains(server.url("/feed.xml").toUtf8()));
    EXPECT_TRUE(written.contains("Other &amp; Feed"));
}

// The search row shows the title and the author joined by a dash. Its artwork is fetched
// separately, and ArtworkFileRole returns the saved file's path, whose bytes must equal those
// served at /art.png. subscribeToResult subscribes to the result's feed URL.
TEST_F(PodcastModelTest, ADirectoryResultIsSubscribedInOneClick) {
    test::Resource answer;
    answer.body = QStringLiteral("{\"resultCount\":1,\"results\":[{\"collectionName\":\"Learning "
                                 "English Daily\",\"artistName\":\"The Broadcaster\","
                                 "\"artworkUrl100\":\"%1\",\"feedUrl\":\"%2\"}]}")
                      .arg(server.url("/art.png"), server.url("/feed.xml"))
                      .toUtf8();
    server.put("/search", answer);
    test::Resource art;
    art.body = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
                                      "YPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
    art.contentType = "image/png";
    server.put("/art.png", art);
    model->start();
    ASSERT_TRUE(model->directoryEnabled());
    model->search("english");
    ASSERT_TRUE(test::waitUntil([this] { return !model->searching(); }, 30000));
    EXPECT_EQ(model->searchNotice(), "找到 1 个播客");
    ASSERT_EQ(model->searchResults().rowCount(), 1);
    const QModelIndex result = model->searchResults().index(0);
    EXPECT_EQ(model->searchResults().data(result, Qt::DisplayRole),
              "Learning English Daily — The Broadcaster");
    ASSERT_TRUE(test::waitUntil([&] {
        return !model->searchResults().data(result, ArtworkFileRole).toString().isEmpty();
    }));
    EXPECT_EQ(readFile(model->searchResults().data(result, ArtworkFileRole).toString()), art.body);

    model->subscribeToResult(0);
    ASSERT_TRUE(
        test::waitUntil([this] { return model->subscriptionData().size() == 1 && idle(); }, 30000));
    EXPECT_EQ(only().feedUrl, server.url("/feed.xml"));
}

// All 10000 episodes are stored and shown as 10000 rows. Only row 0 points at a real audio file
// with its true length, and it is the one downloaded and counted as new. After a restart the store
// brings back all 10000.
TEST_F(PodcastModelTest, AFeedOfTenThousandEpisodesIsTakenAndShown) {
    const QString base = server.url("");
    test::FixtureFeed big = test::manyEpisodes(10000, base);
    big.episodes[0].enclosureUrl = server.url("/audio/1.mp3");
    big.episodes[0].length = mp3s[0].size();
    publishFeed(big, "\"big\"", "/big.xml");
    model->start();
    subscribe("/big.xml");
    ASSERT_EQ(only().episodes.size(), 10000);
    EXPECT_EQ(model->episodes().rowCount(), 10000);
    EXPECT_EQ(readFile(podcastFile(only().episodes[0].file)), mp3s[0]);
    EXPECT_EQ(model->newEpisodeCount(only()), 1);
    model.reset();
    makeModel();
    model->start();
    EXPECT_EQ(only().episodes.size(), 10000);
}
