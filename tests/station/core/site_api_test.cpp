// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in site's "/api/": the listener's stations for the site's own pages only, and the
// directory search against a loopback stand-in for the public directory.
#include "station/core/site_server.h"
#include "station/core/user_stations.h"
#include "support/loopback_server.h"
#include "support/wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace quillora;

namespace {

// Two answers as the directory gives them: the fields the page shows, and one entry whose stream
// is no web address.
const QByteArray kDirectoryAnswer = R"json([
 {"stationuuid": "1", "name": "BBC World Service ", "url": "http://e.org/bbc.pls",
  "url_resolved": "http://e.org/bbc", "favicon": "https://e.org/bbc.png",
  "country": "United Kingdom", "language": "english", "codec": "MP3", "bitrate": 56, "hls": 0},
 {"stationuuid": "2", "name": "<img src=x onerror=alert(1)>", "url": "https://e.org/learn.m3u8",
  "url_resolved": "", "favicon": "javascript:alert(1)", "country": "", "language": "english",
  "codec": "AAC", "bitrate": 0, "hls": 1},
 {"stationuuid": "3", "name": "Local", "url": "file:///etc/passwd", "url_resolved": ""}
])json";

class SiteApi : public ::testing::Test {
protected:
    void SetUp() override { startServer(directory.url("")); }

    void startServer(const QString& directoryAddress,
                     std::chrono::milliseconds directoryTimeout = std::chrono::seconds(10)) {
        server.reset();
        store = std::make_unique<UserStationStore>(data.filePath("stations.json"));
        store->load();
        server = std::make_unique<StationSiteServer>(
            QStringLiteral(QUILLORA_SITE_FOLDER),
            SiteServices{store.get(), DirectorySettings{directoryAddress, data.filePath("cache"),
                                                        "Quillora/test", directoryTimeout}});
        ASSERT_TRUE(server->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", QUrl(server->address()).port());
        client->set_read_timeout(15);
    }

    httplib::Headers withToken() const {
        return {{"X-Quillora-Token", server->token().toStdString()}};
    }
    httplib::Result putStations(const QJsonArray& stations) {
        const QByteArray body = QJsonDocument(QJsonObject{{"stations", stations}}).toJson();
        return client->Put("/api/stations", withToken(), body.toStdString(), "application/json");
    }
    static QJsonObject json(const httplib::Result& result) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    }
    // The directory search on the server's thread: the test's thread is free meanwhile.
    httplib::Result search(const std::string& query) {
        return client->Get(("/api/directory?" + query).c_str(), withToken());
    }

    QTemporaryDir data;
    test::LoopbackServer directory;
    std::unique_ptr<UserStationStore> store;
    std::unique_ptr<StationSiteServer> server;
    std::unique_ptr<httplib::Client> client;
};

QJsonObject station(const QString& name, const QString& stream) {
    return {{"name", name},
            {"stream", stream},
            {"format", "mp3"},
            {"language", "en"},
            {"description", ""}};
}

} // namespace

// Whatever anyone fetches from the site (its files, its folders, a redirect, a missing page, a
// refused "/api/" request), the token is in none of it: it stays with the program.
TEST_F(SiteApi, NothingTheSiteSendsHoldsTheToken) {
    const QDir site(QStringLiteral(QUILLORA_SITE_FOLDER));
    QStringList paths{"/",        "/radio",   "/radio/",       "/radio/english",
                      "/guangbo", "/missing", "/api/stations", "/api/stations/export?format=json"};
    QDirIterator files(site.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << "/" + site.relativeFilePath(files.next());
    ASSERT_GT(paths.size(), 15);
    const std::string token = server->token().toStdString();
    for (const QString& path : std::as_const(paths)) {
        SCOPED_TRACE(path.toStdString());
        auto answer = client->Get(QUrl::toPercentEncoding(path, "/?=&").toStdString());
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->status, 500);
        EXPECT_EQ(answer->body.find(token), std::string::npos) << "in the body";
        for (const auto& [name, value] : answer->headers)
            EXPECT_EQ(value.find(token), std::string::npos) << "in the header " << name;
    }
}

TEST_F(SiteApi, OnlyTheProgramsOwnRequestsReachIt) {
    ASSERT_EQ(putStations({station("Kept", "https://e.org/kept")})->status, 200);
    const std::string token = server->token().toStdString();
    const std::string emptyList = R"({"stations": []})";
    const struct {
        const char* what;
        std::string target;
        httplib::Headers headers;
    } refused[] = {
        {"no token", "/api/stations", {}},
        {"a guessed token", "/api/stations", {{"X-Quillora-Token", "guess"}}},
        {"a token one letter short", "/api/stations", {{"X-Quillora-Token", token.substr(1)}}},
        {"the token in the address", "/api/stations?token=" + token, {}},
        {"another host name",
         "/api/stations",
         {{"X-Quillora-Token", token}, {"Host", "evil.example:80"}}},
    };
    for (const auto& attempt : refused) {
        SCOPED_TRACE(attempt.what);
        EXPECT_EQ(
            client->Put(attempt.target, attempt.headers, emptyList, "application/json")->status,
            403);
        EXPECT_EQ(client->Get(attempt.target, attempt.headers)->status, 403);
        EXPECT_EQ(client
                      ->Post("/api/stations/import?format=m3u", attempt.headers,
                             "#EXTM3U\nhttp://e.org/in\n", "text/plain")
                      ->status,
                  403);
    }
    EXPECT_EQ(client->Get("/api/stations/export?format=json&token=" + token)->status, 403)
        << "a download needs the header too";
    ASSERT_EQ(store->stations().size(), 1) << "a refused request changed the list";
    EXPECT_EQ(store->stations()[0].name, "Kept");
    EXPECT_EQ(client->Get("/api/stations", withToken())->status, 200);
}

TEST_F(SiteApi, StationsAreReplacedWholeOnlyWhenEverySoundAndKeptInTheFile) {
    const QString hostile = QStringLiteral("</script><b onclick=x>\"'&");
    auto saved = putStations({station(hostile, "https://e.org/a"), station("B", "http://e.org/b")});
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(json(saved)["stations"].toArray().size(), 2);

    auto refused = putStations({station("C", "https://e.org/c"), station("D", "javascript:x")});
    ASSERT_EQ(refused->status, 400);
    EXPECT_FALSE(json(refused)["error"].toString().isEmpty());

    UserStationStore reread(store->filePath());
    reread.load();
    ASSERT_EQ(reread.stations().size(), 2);
    EXPECT_EQ(reread.stations()[0].name, hostile);
    EXPECT_EQ(json(client->Get("/api/stations", withToken()))["stations"].toArray().size(), 2);
}

TEST_F(SiteApi, PlaylistsComeInAddingOnlyNewWebStreamsAndGoOutAsFiles) {
    ASSERT_EQ(putStations({station("A", "https://e.org/a")})->status, 200);
    const std::string m3u = "#EXTM3U\n#EXTINF:-1,A again\nhttps://e.org/a\n#EXTINF:-1,New\n"
                            "http://e.org/new\nfile:///etc/passwd\n";
    auto imported = client->Post("/api/stations/import?format=m3u", withToken(), m3u, "text/plain");
    ASSERT_EQ(imported->status, 200) << imported->body;
    EXPECT_EQ(json(imported)["added"].toInt(), 1);
    ASSERT_EQ(store->stations().size(), 2);
    EXPECT_EQ(store->stations()[1].name, "New");

    auto exported = client->Get("/api/stations/export?format=pls", withToken());
    ASSERT_EQ(exported->status, 200);
    EXPECT_NE(exported->get_header_value("Content-Disposition").find("stations.pls"),
              std::string::npos);
    EXPECT_NE(exported->body.find("File2=http://e.org/new"), std::string::npos) << exported->body;
}

TEST_F(SiteApi, ADamagedListIsReportedToThePage) {
    server.reset();
    QFile damaged(data.filePath("stations.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not json");
    damaged.close();
    startServer(QString());
    const QJsonObject answer = json(client->Get("/api/stations", withToken()));
    EXPECT_TRUE(answer["problem"].toString().contains(".bad"))
        << answer["problem"].toString().toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath("stations.json.bad")));
}

TEST_F(SiteApi, TheDirectoryIsSearchedAskedAsItDocumentsAndItsAnswerKeptForTheDay) {
    directory.serve("/json/stations/search", kDirectoryAnswer, "application/json");
    auto found = search("field=tag&q=learning%20english");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->status, 200) << found->body;
    const QJsonArray stations = json(found)["stations"].toArray();
    ASSERT_EQ(stations.size(), 2) << "the file:// entry is left out";
    const QJsonObject bbc = stations[0].toObject();
    EXPECT_EQ(bbc["name"].toString(), "BBC World Service");
    EXPECT_EQ(bbc["stream"].toString(), "http://e.org/bbc");
    EXPECT_EQ(bbc["country"].toString(), "United Kingdom");
    EXPECT_EQ(bbc["codec"].toString(), "MP3");
    EXPECT_EQ(bbc["bitrate"].toInt(), 56);
    EXPECT_EQ(bbc["icon"].toString(), "https://e.org/bbc.png");
    const QJsonObject second = stations[1].toObject();
    EXPECT_EQ(second["stream"].toString(), "https://e.org/learn.m3u8");
    EXPECT_EQ(second["icon"].toString(), "") << "only web icons";
    EXPECT_TRUE(second["hls"].toBool());

    const QStringList asked = directory.requestedPaths();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "/json/stations/search");
    EXPECT_EQ(directory.lastUserAgent(), "Quillora/test");
    EXPECT_EQ(directory.lastQuery().value("tag"), "learning english");
    EXPECT_EQ(directory.lastQuery().value("hidebroken"), "true");

    // Within the day the same search is answered from the cache, even with the directory gone.
    directory.serve("/json/stations/search", "[]", "application/json");
    EXPECT_EQ(json(search("field=tag&q=learning%20english"))["stations"].toArray().size(), 2);
    EXPECT_EQ(directory.requestedPaths().size(), 1);
}

TEST_F(SiteApi, AnUnreachableOrSwitchedOffDirectorySaysSo) {
    // Nothing listens on this port: what a machine without network gets.
    startServer(QStringLiteral("http://127.0.0.1:1"));
    auto unreachable = search("field=name&q=bbc");
    ASSERT_EQ(unreachable->status, 503);
    EXPECT_EQ(json(unreachable)["error"].toString(), kDirectoryUnreachable);
    EXPECT_EQ(client->Get("/api/stations", withToken())->status, 200) << "the rest still works";

    startServer(QString());
    auto off = search("field=name&q=bbc");
    EXPECT_EQ(off->status, 404);
    EXPECT_EQ(json(off)["error"].toString(), kDirectoryOff);
}

namespace {

// A directory answer of count sound stations.
QByteArray directoryAnswerOf(int count) {
    QJsonArray answer;
    for (int i = 0; i < count; ++i)
        answer.append(QJsonObject{{"name", QStringLiteral("Station %1").arg(i)},
                                  {"url_resolved", QStringLiteral("http://e.org/%1").arg(i)},
                                  {"country", "Testland"}});
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(SiteApi, AnAnswerWithMoreStationsThanAskedForIsCutToTheNumberAsked) {
    directory.serve("/json/stations/search", directoryAnswerOf(100), "application/json");
    auto found = search("field=name&q=station");
    ASSERT_EQ(found->status, 200) << found->body;
    const int asked = directory.lastQuery().value("limit").toInt();
    ASSERT_GT(asked, 0);
    const QJsonArray stations = json(found)["stations"].toArray();
    ASSERT_EQ(stations.size(), asked);
    EXPECT_EQ(stations[0].toObject()["name"].toString(), "Station 0") << "the first ones, in order";
    EXPECT_EQ(json(search("field=name&q=station"))["stations"].toArray().size(), asked)
        << "from the cache as well";
}

// No network, no answer in time and an answer that is not the directory's are told apart, and
// the directory's refusals are said in words.
TEST_F(SiteApi, EachWayADirectorySearchFailsIsSaidInItsOwnWords) {
    QByteArray huge = directoryAnswerOf(60000);
    ASSERT_GT(huge.size(), 4 * 1024 * 1024);
    // Each answer goes with its type; the huge one as plain bytes, which the test server sends as
    // they are instead of spending long compressing them.
    const struct {
        const char* what;
        QByteArray body;
        int status;
        QString said;
        const char* type = "application/json";
    } cases[] = {
        {"a login page", "<html><body>请先登录</body></html>", 200, kDirectoryNotItsAnswer},
        {"not json", "\x89PNG\r\n garbage", 200, kDirectoryNotItsAnswer},
        {"json, but no list", R"({"error": "no"})", 200, kDirectoryNotItsAnswer},
        {"a list of no records", "[1, 2, 3]", 200, kDirectoryNotItsAnswer},
        {"a huge list", huge, 200, kDirectoryNotItsAnswer, "application/octet-stream"},
        {"413", "too large", 413, kDirectorySearchTooLong},
        {"429", "", 429, kDirectoryBusy},
        {"500", "", 500, QStringLiteral("电台目录出错（HTTP 500）：请稍后再试")},
        {"404", "not here", 404, kDirectoryNotItsAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        directory.serve("/json/stations/search", c.body, c.type, c.status);
        auto failed = search("field=name&q=bbc");
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, 503);
        EXPECT_EQ(json(failed)["error"].toString(), c.said);
    }
    const QSet<QString> distinct{kDirectoryUnreachable, kDirectoryTooSlow, kDirectoryNotItsAnswer,
                                 kDirectorySearchTooLong};
    EXPECT_EQ(distinct.size(), 4);

    // A directory that takes longer than it may: a short limit, so that the test need not wait.
    startServer(directory.url(""), std::chrono::milliseconds(500));
    directory.stall("/json/stations/search");
    auto stalled = search("field=name&q=bbc");
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->status, 503);
    EXPECT_EQ(json(stalled)["error"].toString(), kDirectoryTooSlow);

    directory.serve("/json/stations/search", kDirectoryAnswer, "application/json");
    EXPECT_EQ(search("field=name&q=bbc")->status, 200) << "a later search still works";
}
