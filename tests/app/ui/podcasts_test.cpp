// SPDX-License-Identifier: GPL-3.0-or-later
// The podcasts reached from the program: a later start's --subscribe, and 播放 into the player.
#include "player/ui/player_window.h"
#include "podcast/core/podcast_model.h"
#include "podcast/support/feed_fixtures.h"
#include "podcast/support/podcast_server.h"
#include "podcast/ui/podcast_window.h"
#include "program_fixture.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimeZone>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

class Podcasts : public test::ProgramFixture {
protected:
    void SetUp() override {
        // The test program's data folder is shared by its tests: none finds another's podcasts.
        const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QFile::remove(data.filePath("podcasts.json"));
        // The episode folder is removed along with the list, so a file an earlier test downloaded
        // cannot satisfy the first test's check that the file exists.
        QDir(data.filePath("播客")).removeRecursively();
        sound = test::soxMp3(2, 440);
        // A fatal failure in SetUp keeps the test body from running, so no test proceeds with an
        // empty enclosure.
        ASSERT_FALSE(sound.isEmpty()) << "sox could not make an MP3";
        test::Resource mp3;
        mp3.body = sound;
        mp3.contentType = "audio/mpeg";
        server.put("/1.mp3", mp3);
        test::FixtureFeed feed;
        test::FixtureEpisode episode;
        episode.guid = "one";
        episode.title = "Lesson One";
        // This UTC date is what gives the stored file its "2024-06-30" prefix, which the first
        // test checks.
        episode.published = QDateTime(QDate(2024, 6, 30), QTime(6, 0), QTimeZone::utc());
        episode.enclosureUrl = server.url("/1.mp3");
        // The enclosure's declared length is the byte count of the MP3 the server actually serves.
        episode.length = sound.size();
        feed.episodes << episode;
        test::Resource rss;
        rss.body = test::rssDocument(feed);
        server.put("/feed.xml", rss);
    }

    // This is true only when exactly one subscription exists and its first episode has a stored
    // file; value(0) yields an empty episode on an empty list, so that case reads as false instead
    // of indexing out of range.
    bool downloaded() {
        const QList<Subscription>& list = windows->podcasts().subscriptionData();
        return list.size() == 1 && !list[0].episodes.value(0).file.isEmpty();
    }

    test::PodcastServer server;
    QByteArray sound;
};

} // namespace

TEST_F(Podcasts, ALaterStartsSubscribeIsDoneHereAndPlayOpensThePlayer) {
    start(true);
    windows->laterStart({"--subscribe", server.url("/feed.xml")});
    ASSERT_TRUE(windows->isPodcastWindowLoaded());
    EXPECT_TRUE(windows->podcastWindow().isVisible());
    // Downloading runs asynchronously, so the test polls for up to 30 seconds.
    ASSERT_TRUE(waitUntil([this] { return downloaded(); }, 30000));

    // Stored in the user's data folder, the episode in 播客/<feed>/<date> <title>.mp3.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = data + "/播客/Learning English Daily/2024-06-30 Lesson One.mp3";
    EXPECT_TRUE(QFile::exists(file));
    // The list file is waited for rather than checked at once.
    EXPECT_TRUE(waitUntil([&data] { return QFile::exists(data + "/podcasts.json"); }));

    PodcastWindow& window = windows->podcastWindow();
    auto* episodes = test::child<QTreeView>(&window, "lstEpisodes");
    // Play acts on the current row, so the first episode is selected before the click.
    episodes->setCurrentIndex(episodes->model()->index(0, 0));
    test::child<QPushButton>(&window, "cmdPlay")->click();
    ASSERT_TRUE(windows->isPlayerWindowLoaded());
    // The player is given the local file, not the server's address.
    EXPECT_EQ(fake.mediaPlayer->url(), file);
    EXPECT_TRUE(fake.mediaPlayer->calls.contains("play"));

    // A later start without wishes only brings the program forward.
    windows->laterStart({});
    EXPECT_EQ(windows->podcasts().subscriptionData().size(), 1);
}

TEST_F(Podcasts, ASubscribeAddressThatIsNotTheWebIsSaidNotFetched) {
    start(true);
    // A file address is refused: no subscription is made, and the notice names the allowed
    // schemes.
    windows->laterStart({"--subscribe", "file:///etc/passwd"});
    EXPECT_TRUE(windows->podcasts().subscriptionData().isEmpty());
    EXPECT_TRUE(test::child<QLabel>(&windows->podcastWindow(), "lblNotice")
                    ->text()
                    .contains("必须是 http 或 https"));
}

TEST_F(Podcasts, OnAMeteredStartNothingIsFetchedByItself) {
    windows->startPodcasts(false);
    windows->podcasts().addSubscription(server.url("/feed.xml"));
    ASSERT_TRUE(waitUntil([this] { return downloaded(); }, 30000)); // asked: done
    // The requests made so far, all of them asked for by addSubscription.
    const qsizetype asked = server.requests().size();
    windows.reset();
    // This restarts on the same data folder, so the subscription is read back from what the first
    // run stored.
    makeProgram();
    windows->startPodcasts(false);
    EXPECT_FALSE(windows->podcasts().refreshing());
    // Neither a refresh nor a request has happened since the restart.
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(windows->podcasts().subscriptionData().size(), 1);
}
