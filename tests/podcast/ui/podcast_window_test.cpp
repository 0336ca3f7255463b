// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/support/podcast_setup.h"
#include "podcast/ui/podcast_window.h"
#include "skin/ui/skinner.h"
#include "support/files.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QPointer>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::child;

namespace {

// The bytes served at /art.png with content type image/png, so the subscription has artwork to
// fetch and show as its icon.
const QByteArray kPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                               "EQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

// The fixture inherits PodcastSetup, so every test has the loopback server, scripted dialogs,
// recording delays and model as members, plus the skinner and the window under test.
class PodcastWindowTest : public ::testing::Test, public test::PodcastSetup {
protected:
    // The test fails here when sox cannot make the MP3s. Otherwise the artwork is served first, so
    // that the feed published with ETag "v1" at /feed.xml already points at a live address.
    void SetUp() override {
        ASSERT_TRUE(prepare()) << "sox could not make an MP3";
        test::Resource art;
        art.body = kPng;
        art.contentType = "image/png";
        server.put("/art.png", art);
        feed.artworkUrl = server.url("/art.png");
        publishFeed(feed, "\"v1\"");
    }
    // The derived destructor body runs before PodcastSetup's members are destroyed, so the window
    // goes before the model it was built on. A QPointer's data() is null once the window is gone,
    // and deleting null does nothing.
    ~PodcastWindowTest() override { delete window.data(); }

    // The model is started before the window is built on it. Tests that subscribe do so only after
    // this call.
    PodcastWindow& open() {
        model->start();
        window = new PodcastWindow(*model, skin);
        window->show();
        return *window;
    }
    // Widgets are found by their object names; the episode, subscription and button lookups all go
    // through the shown window.
    QPushButton* button(const char* name) { return child<QPushButton>(window, name); }
    QTreeView* episodes() { return child<QTreeView>(window, "lstEpisodes"); }
    QListView* subscriptions() { return child<QListView>(window, "lstSubscriptions"); }
    // Picking an episode means making the column-0 index of its row current. The description and
    // the Download, Delete and MarkPlayed buttons follow that current row.
    void chooseEpisode(int row) { episodes()->setCurrentIndex(episodes()->model()->index(row, 0)); }
    // Reads the display text of one cell of the episode model; columns come from EpisodeTable's
    // constants.
    QString cell(int row, int column) {
        return episodes()->model()->index(row, column).data().toString();
    }

    Skinner skin;
    QPointer<PodcastWindow> window;
};

} // namespace

TEST_F(PodcastWindowTest, ShowsTheSubscriptionsAndTheEpisodesOfTheChosenOne) {
    PodcastWindow& w = open();
    EXPECT_EQ(w.windowTitle(), "播客_岚舟网络收音机");
    EXPECT_TRUE(skin.isSkinned(&w));
    EXPECT_FALSE(button("cmdUnsubscribe")->isEnabled());

    // ScriptedDialogs hands out answers queued in advance, so the feed address must be in place
    // before the click opens the input box.
    dialogs.inputAnswers = {server.url("/feed.xml")};
    button("cmdAddSubscription")->click();
    // Waits up to 30000 ms for the subscription to exist and for every refresh, download and
    // transcript to end.
    ASSERT_TRUE(
        test::waitUntil([this] { return model->subscriptionData().size() == 1 && idle(); }, 30000));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, fakes::ShownBox::Input);

    const QModelIndex line = subscriptions()->model()->index(0, 0);
    EXPECT_EQ(line.data().toString(), "Learning English Daily（1 个新节目）");
    EXPECT_EQ(subscriptions()->currentIndex().row(), 0);
    // The artwork arrives after the subscription row does, so the icon is checked only once
    // ArtworkFileRole holds a file path.
    ASSERT_TRUE(
        test::waitUntil([&line] { return !line.data(ArtworkFileRole).toString().isEmpty(); }));
    EXPECT_FALSE(line.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(child<QLabel>(window, "lblFeed")
                    ->text()
                    .startsWith("Learning English Daily — The Broadcaster"));
    EXPECT_TRUE(button("cmdUnsubscribe")->isEnabled());

    // The three fixture episodes are listed newest first. Only row 0, Lesson 3, is downloaded on
    // subscribing, which matches the newest-to-download default of 1 checked in the settings test.
    ASSERT_EQ(episodes()->model()->rowCount(), 3);
    const QStringList captions{"日期", "标题", "时长", "大小", "状态", "下载进度"};
    for (int column = 0; column < captions.size(); ++column)
        EXPECT_EQ(episodes()->model()->headerData(column, Qt::Horizontal).toString(),
                  captions[column]);
    EXPECT_EQ(cell(0, EpisodeTable::TitleColumn), "Lesson 3");
    EXPECT_EQ(cell(0, EpisodeTable::StateColumn), "已下载");
    EXPECT_EQ(cell(1, EpisodeTable::StateColumn), "");
    EXPECT_FALSE(cell(0, EpisodeTable::SizeColumn).isEmpty());

    // The description is plain text, without its markup.
    chooseEpisode(0);
    // The text is checked against the expected description with its markup removed.
    EXPECT_EQ(child<QPlainTextEdit>(window, "txtDescription")->toPlainText(),
              "An episode for learners.");
    // A downloaded episode can be deleted but not downloaded again.
    EXPECT_FALSE(button("cmdDownload")->isEnabled());
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
}

TEST_F(PodcastWindowTest, TheEpisodeCommandsGoToTheModel) {
    open();
    subscribe();
    chooseEpisode(1);
    EXPECT_TRUE(button("cmdDownload")->isEnabled());
    EXPECT_FALSE(button("cmdDelete")->isEnabled());
    // Row 1 is Lesson 2, which is not downloaded after subscribing, so Download is the only way it
    // gets a file.
    button("cmdDownload")->click();
    ASSERT_TRUE(test::waitUntil(
        [this] { return idle() && cell(1, EpisodeTable::StateColumn) == "已下载"; }, 30000));
    EXPECT_TRUE(button("cmdDelete")->isEnabled());
    EXPECT_FALSE(button("cmdDownload")->isEnabled());

    // Play goes through the play callback that the setup records into played, so the entry exists
    // right after the click. The file name is the episode's date followed by its title.
    button("cmdPlay")->click();
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played[0].sound.endsWith("2024-06-29 Lesson 2.mp3"));

    // Marking as played changes the state text at once and disables the same command for that row.
    button("cmdMarkPlayed")->click();
    EXPECT_EQ(cell(1, EpisodeTable::StateColumn), "已听完");
    EXPECT_FALSE(button("cmdMarkPlayed")->isEnabled());

    // The delete question is answered yes. The removal is awaited through the model's data, where
    // the episode's file path becomes empty, and the question names the episode.
    dialogs.questionAnswers = {true};
    button("cmdDelete")->click();
    ASSERT_TRUE(test::waitUntil([this] { return only().episodes[1].file.isEmpty(); }));
    EXPECT_TRUE(dialogs.shown.last().text.contains("Lesson 2"));
}

TEST_F(PodcastWindowTest, AFeedThatFailsAndTheNoticesAreShownInTheWindow) {
    open();
    subscribe();
    test::Resource gone;
    gone.status = 404;
    server.put("/feed.xml", gone);
    // Every refresh of the feed now gets a 404 from the server.
    button("cmdRefreshAll")->click();
    EXPECT_FALSE(button("cmdRefreshAll")->isEnabled()); // while it refreshes
    // The button comes back only when nothing refreshes, downloads or waits for a transcript.
    ASSERT_TRUE(test::waitUntil([this] { return idle(); }, 30000));
    EXPECT_TRUE(button("cmdRefreshAll")->isEnabled());
    EXPECT_TRUE(
        child<QLabel>(window, "lblFeed")->text().contains("更新失败：服务器上没有这个文件（404）"));
    EXPECT_TRUE(
        subscriptions()->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains("404"));

    // A non-http address is rejected without any network wait, so the notice is checked right
    // after the call.
    model->addSubscription("ftp://example.org/feed.xml");
    EXPECT_EQ(child<QLabel>(window, "lblNotice")->text(),
              "订阅地址必须是 http 或 https 地址：ftp://example.org/feed.xml");
}

TEST_F(PodcastWindowTest, UnsubscribingAsksAndEmptiesTheLists) {
    open();
    subscribe();
    // The single question is answered false; the test still expects the subscription to go and
    // both lists to empty.
    dialogs.questionAnswers = {false};
    button("cmdUnsubscribe")->click();
    ASSERT_TRUE(test::waitUntil([this] { return model->subscriptionData().isEmpty(); }));
    EXPECT_TRUE(dialogs.shown.last().text.contains("取消订阅“Learning English Daily”"));
    EXPECT_EQ(subscriptions()->model()->rowCount(), 0);
    EXPECT_EQ(episodes()->model()->rowCount(), 0);
    EXPECT_FALSE(button("cmdUnsubscribe")->isEnabled());
}

// The fake directory answer lists two podcasts. Both feed addresses are on the loopback server,
// and only /feed.xml is published.
TEST_F(PodcastWindowTest, SearchShowsTheDirectorysPodcastsAndSubscribesInOneClick) {
    test::Resource answer;
    answer.body = QStringLiteral("{\"results\":[{\"collectionName\":\"Learning English Daily\","
                                 "\"artistName\":\"The Broadcaster\",\"artworkUrl100\":\"%1\","
                                 "\"feedUrl\":\"%2\"},{\"collectionName\":\"Other\","
                                 "\"artistName\":\"Someone\",\"feedUrl\":\"%3\"}]}")
                      .arg(server.url("/art.png"), server.url("/feed.xml"), server.url("/none.xml"))
                      .toUtf8();
    // /search is served as the directory, which makes the results and the request's query string
    // checkable.
    server.put("/search", answer);
    open();
    // The window exposes the search dialog it opened, so the test can drive the dialog's own
    // widgets.
    button("cmdSearchPodcasts")->click();
    QDialog* search = window->searchDialog();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->windowTitle(), "搜索播客");
    child<QLineEdit>(search, "txtSearchWords")->setText("learning english");
    child<QPushButton>(search, "cmdSearchDirectory")->click();
    ASSERT_TRUE(test::waitUntil(
        [search] { return search->findChildren<QPushButton*>("cmdSubscribe").size() == 2; },
        30000));
    EXPECT_EQ(child<QLabel>(search, "lblSearchNotice")->text(), "找到 2 个播客");
    // The search words go into the term parameter, with the blank encoded as %20.
    EXPECT_EQ(server.requestsFor("/search").value(0).path.contains("term=learning%20english"),
              true);
    const QList<QLabel*> texts = search->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) {
        return l->text() == "Learning English Daily — The Broadcaster";
    }));

    // The first Subscribe button belongs to the first result, whose feedUrl is /feed.xml.
    search->findChildren<QPushButton*>("cmdSubscribe").first()->click();
    ASSERT_TRUE(
        test::waitUntil([this] { return model->subscriptionData().size() == 1 && idle(); }, 30000));
    EXPECT_EQ(only().feedUrl, server.url("/feed.xml"));
}

// A separate model is built on the fixture's services, with its own folders under "off" and an
// empty directoryAddress. It is never started.
TEST_F(PodcastWindowTest, AnEmptyDirectorySettingSwitchesTheSearchOff) {
    PodcastServices services{.asker = asker,
                             .clock = clock,
                             .delays = delays,
                             .storePath = root.filePath("off/podcasts.json"),
                             .podcastFolder = root.filePath("off/podcasts"),
                             .artworkFolder = root.filePath("off/artwork"),
                             .directoryAddress = QString(),
                             .userAgent = "Quillora/test",
                             .play = {},
                             .rememberedPosition = {},
                             .feedPolicy = {},
                             .downloadPolicy = {},
                             .feedsAtOnce = 4};
    // The services are moved into the model, so only the model holds them from here on.
    PodcastModel off(std::move(services));
    PodcastWindow w(off, skin);
    QPushButton* search = child<QPushButton>(&w, "cmdSearchPodcasts");
    // With no directory address, the search button is disabled and its tooltip explains why.
    EXPECT_FALSE(search->isEnabled());
    EXPECT_EQ(search->toolTip(), kPodcastDirectoryOffTip);
}

TEST_F(PodcastWindowTest, TheSettingsBoxChangesTheModelsSettings) {
    open();
    button("cmdPodcastSettings")->click();
    QDialog* settings = window->settingsDialog();
    ASSERT_NE(settings, nullptr);
    // The settings box opens on the model's current values: refresh every 6 hours and download the
    // newest 1.
    EXPECT_EQ(child<QSpinBox>(settings, "spnRefreshHours")->value(), 6);
    EXPECT_EQ(child<QSpinBox>(settings, "spnNewestToDownload")->value(), 1);
    // At this value the spin box shows a text in place of a number.
    EXPECT_EQ(child<QSpinBox>(settings, "spnRemovePlayedAfterDays")->text(), "一直保留");
    child<QSpinBox>(settings, "spnRefreshHours")->setValue(12);
    child<QSpinBox>(settings, "spnNewestToDownload")->setValue(3);
    child<QSpinBox>(settings, "spnRemovePlayedAfterDays")->setValue(7);
    // Values reach the model only when OK is clicked, and then equal PodcastSettings{12, 3, 7}.
    child<QDialogButtonBox>(settings, "buttons")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(model->settings(), (PodcastSettings{12, 3, 7}));
    // The setup keeps the store at data/podcasts.json under root, and the new value is written
    // there.
    EXPECT_TRUE(test::readFile(root.filePath("data/podcasts.json"))
                    .contains("\"removePlayedAfterDays\":7"));
}
