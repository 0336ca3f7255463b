// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in site's own page plays its stations in the page's player: an HLS stream through the
// site's HLS client and an MP3 stream through the audio element, heard on the private sound
// server; a broken address says so and the page stays usable; a name that is part of other
// stations' names starts the right one.
#include "station/core/site_server.h"
#include "station/ui/station_page.h"
#include "support/files.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

// Builds one catalogue entry. The name goes through fromUtf8 so the Chinese literals keep their
// characters; language and description are the same for every entry because the tests only look at
// name, stream and format.
QJsonObject station(const char* name, const char* stream, const char* format) {
    return {{"name", QString::fromUtf8(name)},
            {"stream", stream},
            {"format", format},
            {"language", "en"},
            {"description", "test station"}};
}

class SiteStations : public ::testing::Test {
protected:
    // The steps run in order: copy the site, make the tones, write stations.json, start the
    // server, then load the page. The catalogue is written before the page is loaded so that the
    // page lists these stations.
    void SetUp() override {
        // The built site, with its HLS client, serving test stations from its own folder.
        const QString site = folder.filePath("site");
        // QUILLORA_BUILT_SITE is a build definition naming the built site's folder. A fatal
        // failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(test::copyFolder(QStringLiteral(QUILLORA_BUILT_SITE), site));
        QDir().mkpath(QDir(site).filePath("test"));
        QProcess ffmpeg;
        // Makes 30 seconds of a 660 Hz sine, encoded as AAC and cut into 2-second HLS segments
        // under a VOD playlist, so 30 / 2 gives about fifteen segments.
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i",
                                "sine=frequency=660:duration=30:sample_rate=44100", "-c:a", "aac",
                                "-b:a", "96k", "-f", "hls", "-hls_time", "2", "-hls_playlist_type",
                                "vod", QDir(site).filePath("test/tone.m3u8")});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        // With -loglevel error, stderr holds only errors, so it is printed when the exit code is
        // not 0.
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        // The MP3 tone has the same 660 Hz as the HLS one, so one frequency check serves both.
        // low.mp3 at 440 Hz lets the BBC cases tell which stream is playing.
        ASSERT_TRUE(test::writeToneFile(QDir(site).filePath("test/tone.mp3"), 660, 30,
                                        test::ToneFormat::Mp3));
        ASSERT_TRUE(test::writeToneFile(QDir(site).filePath("test/low.mp3"), 440, 30,
                                        test::ToneFormat::Mp3));
        // The single group's id "english" matches the /radio/english path loaded below. Two
        // stations point at a missing file. The last entry has an empty stream and a reason
        // instead of a format.
        const QJsonObject catalogue{
            {"groups",
             QJsonArray{QJsonObject{
                 {"id", "english"},
                 {"title", "Test"},
                 {"stations",
                  QJsonArray{station("HLS测试台", "/test/tone.m3u8", "hls"),
                             station("MP3测试台", "/test/tone.mp3", "mp3"),
                             station("坏台", "/test/missing.mp3", "mp3"),
                             // A name that is part of longer ones, and two longer ones.
                             station("英国BBC", "/test/tone.mp3", "mp3"),
                             station("英国BBC World Service", "/test/low.mp3", "mp3"),
                             station("美国BBC World Service 转播", "/test/missing.mp3", "mp3"),
                             QJsonObject{{"name", QStringLiteral("无地址台")},
                                         {"stream", ""},
                                         {"reason", QStringLiteral("暂无直播地址")}}}}}}}};
        QFile list(QDir(site).filePath("stations.json"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QJsonDocument(catalogue).toJson());
        list.close();

        server = std::make_unique<StationSiteServer>(site);
        ASSERT_TRUE(server->start());
        page.resize(800, 400);
        // Disconnected after the wait so the lambda, which holds a reference to the local loaded,
        // is never called once SetUp has returned.
        bool loaded = false;
        const QMetaObject::Connection connection =
            QObject::connect(&page, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
        page.navigate(server->address() + "/radio/english");
        ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));
        QObject::disconnect(connection);
        // Waits until 坏台 shows, taken as the sign that the station list has been drawn, since
        // loadFinished alone does not show that.
        ASSERT_TRUE(waitUntil([&] { return pageText().contains(QStringLiteral("坏台")); }));
        // Starting from silence means a later heard() can only be caused by this test's own
        // playback.
        ASSERT_TRUE(silent()) << "the private sound server cannot be read, or is not silent";
    }

    // documentText answers asynchronously. If the answer is none, or never comes before
    // waitUntil's default timeout, this returns an empty string.
    QString pageText() {
        std::optional<QString> text;
        bool done = false;
        page.documentText([&](std::optional<QString> answer) {
            text = std::move(answer);
            done = true;
        });
        waitUntil([&] { return done; });
        return text.value_or(QString());
    }
    // -1 marks no answer yet, because a count is never negative. The result is the number of links
    // clicked, 0 when nothing matches, and it stays -1 if the wait times out.
    int click(const QString& name) {
        int clicked = -1;
        page.clickStation(name, [&](int count) { clicked = count; });
        waitUntil([&] { return clicked >= 0; });
        return clicked;
    }
    // Heard means the monitor level over a 250 ms window goes above 0.05 within 15 s.
    static bool heard() {
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 250) > 0.05; }, 15000);
    }
    // Silent means the level over a 400 ms window falls below 0.001 within 10 s.
    static bool silent() {
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 400) < 0.001; }, 10000);
    }
    // The silenced count is not checked. The result depends on the monitor going quiet after the
    // signal has come.
    bool silenced() {
        int stopped = -1;
        QMetaObject::Connection connection =
            QObject::connect(&page, &StationPage::silenced, [&](int n) { stopped = n; });
        page.stopPlaying();
        waitUntil([&] { return stopped >= 0; });
        QObject::disconnect(connection);
        return silent();
    }

    // Members are destroyed in reverse order, so the page and server go before the temporary
    // folder that holds the site is removed.
    QTemporaryDir folder;
    std::unique_ptr<StationSiteServer> server;
    StationPage page;
};

} // namespace

// Both streams carry 660 Hz. Stopping after each one makes the next measurement start from
// silence.
TEST_F(SiteStations, AnHlsAndAnMp3StationPlayAndStopSilencesThem) {
    for (const char* name : {"HLS测试台", "MP3测试台"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(click(QString::fromUtf8(name)), 1);
        ASSERT_TRUE(heard()) << pageText().toStdString();
        EXPECT_NEAR(test::sourceFrequency(test::kTestMonitor, 500), 660, 25);
        EXPECT_TRUE(pageText().contains(QStringLiteral("正在播放：") + QString::fromUtf8(name)));
        EXPECT_TRUE(silenced()) << "listening did not stop";
    }
}

TEST_F(SiteStations, ABrokenStreamSaysSoAndTheNextStationStillPlays) {
    ASSERT_EQ(click(QStringLiteral("坏台")), 1);
    EXPECT_TRUE(waitUntil([&] { return pageText().contains(QStringLiteral("无法播放：坏台")); }));
    // The station with no address is not a link, so clicking it counts 0.
    EXPECT_EQ(click(QStringLiteral("无地址台")), 0); // shown greyed, not as a link
    ASSERT_EQ(click(QStringLiteral("MP3测试台")), 1);
    EXPECT_TRUE(heard());
    EXPECT_TRUE(silenced());
}

// 英国BBC matches exactly and plays tone.mp3 (660 Hz), even though longer names hold it. "BBC World
// Service" matches no name exactly, so the first name holding it plays. That is 英国BBC World
// Service (low.mp3, 440 Hz), listed before the 转播 entry, whose stream is missing.
TEST_F(SiteStations, TheStationNamedExactlyPlaysElseTheFirstThatHoldsTheName) {
    const struct {
        const char* name;
        const char* playing;
        double frequency;
    } cases[] = {{"英国BBC", "英国BBC", 660},
                 {"BBC World Service", "英国BBC World Service", 440},
                 {"英国BBC World Service", "英国BBC World Service", 440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(click(QString::fromUtf8(c.name)), 1);
        ASSERT_TRUE(heard()) << pageText().toStdString();
        EXPECT_NEAR(test::sourceFrequency(test::kTestMonitor, 500), c.frequency, 25);
        // Waits because the status text may change after the sound has started.
        EXPECT_TRUE(waitUntil([&] {
            return pageText().contains(QStringLiteral("正在播放：") + QString::fromUtf8(c.playing));
        })) << pageText().toStdString();
        EXPECT_TRUE(silenced()) << "listening did not stop";
    }
}
