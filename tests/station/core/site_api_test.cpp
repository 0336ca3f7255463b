// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in site's "/api/": the listener's stations for the site's own pages only, and the
// directory search against a loopback stand-in for the public directory.
#include "station/core/site_server.h"
#include "station/core/station_api.h"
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
#include <QTcpSocket>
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

// Members are built in the order listed and destroyed in reverse, so the client and the server go
// before the directory server and the data folder they use.
class SiteApi : public ::testing::Test {
protected:
    // Each test starts with the directory address set to the local test server's root.
    void SetUp() override { startServer(directory.url("")); }

    // The server is dropped first because SiteServices gets a raw pointer to the store, and
    // replacing the store under a running server would leave that pointer dangling. The store
    // loads stations.json from the same data folder, so a restart reads what earlier steps saved.
    void startServer(const QString& directoryAddress,
                     std::chrono::milliseconds directoryTimeout = std::chrono::seconds(10),
                     qsizetype maxStations = kMaxListenerStations) {
        server.reset();
        store = std::make_unique<UserStationStore>(data.filePath("stations.json"), maxStations);
        store->load();
        server = std::make_unique<StationSiteServer>(
            QStringLiteral(QUILLORA_SITE_FOLDER),
            SiteServices{store.get(), DirectorySettings{directoryAddress, data.filePath("cache"),
                                                        "Quillora/test", directoryTimeout}});
        ASSERT_TRUE(server->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", QUrl(server->address()).port());
        // The 15 s read limit is longer than the default 10 s directory limit, so a slow directory
        // search returns the site's own answer before the client gives up.
        client->set_read_timeout(15);
    }

    // The site takes the token only in this header; a token in the address is refused (see
    // OnlyTheProgramsOwnRequestsReachIt).
    httplib::Headers withToken() const {
        return {{"X-Quillora-Token", server->token().toStdString()}};
    }
    httplib::Result addStation(const QJsonObject& station) {
        const QByteArray body = QJsonDocument(station).toJson();
        return client->Post("/api/stations", withToken(), body.toStdString(), "application/json");
    }
    // Any method, as the page's requests send it.
    httplib::Result call(const std::string& method, const std::string& path,
                         const QByteArray& body = {}) {
        // The request is built by hand so that any method, PATCH included, can be sent.
        // Content-Type is set only with a body, so a DELETE carries none.
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = withToken();
        request.body = body.toStdString();
        if (!body.isEmpty())
            request.set_header("Content-Type", "application/json");
        return client->send(request);
    }
    httplib::Result importFile(const std::string& format, const std::string& text) {
        return client->Post("/api/stations/import?format=" + format, withToken(), text,
                            "text/plain");
    }
    QStringList names() const {
        QStringList names;
        for (const StationEntry& station : store->stations())
            names.append(station.name);
        return names;
    }
    // Dereferences the result, so callers need an answer; a body that is not a JSON object gives
    // an empty object, whose fields read as empty.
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

// All five fields the page sends, with the description empty.
QJsonObject stationJson(const QString& name, const QString& stream) {
    return {{"name", name},
            {"stream", stream},
            {"format", "mp3"},
            {"language", "en"},
            {"description", ""}};
}

QByteArray bytesOf(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An extended playlist of count entries, "Imported N" at http://rM.example.net/s/N.
std::string generatedM3u(int count) {
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "#EXTINF:-1,Imported " + n + "\nhttp://r" + std::to_string(i % 13) +
                ".example.net/s/" + n + "\n";
    }
    return text;
}

} // namespace

// Whatever anyone fetches from the site (its files, its folders, a redirect, a missing page, a
// refused "/api/" request), the token is in none of it: it stays with the program.
TEST_F(SiteApi, NothingTheSiteSendsHoldsTheToken) {
    // Fixed routes, including refused "/api/" ones, plus every file in the site folder; the count
    // check fails if the folder walk found too few files.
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
        // "/", "?", "=" and "&" are left as they are so that queries stay queries; any other
        // special character in a file name is percent-encoded.
        auto answer = client->Get(QUrl::toPercentEncoding(path, "/?=&").toStdString());
        ASSERT_TRUE(answer);
        // Any status but 500 is accepted; what matters is that neither the body nor any header
        // value contains the token.
        EXPECT_NE(answer->status, 500);
        EXPECT_EQ(answer->body.find(token), std::string::npos) << "in the body";
        for (const auto& [name, value] : answer->headers)
            EXPECT_EQ(value.find(token), std::string::npos) << "in the header " << name;
    }
}

// One station is added first, and each refused attempt is sent as a list replacement, a read and
// an import; all must give 403 and leave that one station in place. A wrong Host header is refused
// even with the right token.
TEST_F(SiteApi, OnlyTheProgramsOwnRequestsReachIt) {
    ASSERT_EQ(addStation(stationJson("Kept", "https://e.org/kept"))->status, 200);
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
    // A download link cannot carry the token in its address either.
    EXPECT_EQ(client->Get("/api/stations/export?format=json&token=" + token)->status, 403)
        << "a download needs the header too";
    ASSERT_EQ(store->stations().size(), 1) << "a refused request changed the list";
    EXPECT_EQ(store->stations()[0].name, "Kept");
    EXPECT_EQ(client->Get("/api/stations", withToken())->status, 200);
}

// Text full of markup and quote characters is kept exactly as sent. A stream that is not a web
// address is refused with 400 and an error text. The file is read back through a second store to
// show that both good stations were saved in order.
TEST_F(SiteApi, StationsAreAddedOnlyWhenSoundAndKeptInTheFile) {
    const QString hostile = QStringLiteral("</script><b onclick=x>\"'&");
    for (const QJsonObject& sound :
         {stationJson(hostile, "https://e.org/a"), stationJson("B", "http://e.org/b")}) {
        auto saved = addStation(sound);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->status, 200) << saved->body;
        EXPECT_EQ(json(saved)["station"].toObject()["name"], sound["name"]);
    }

    auto refused = addStation(stationJson("D", "javascript:x"));
    ASSERT_EQ(refused->status, 400);
    EXPECT_FALSE(json(refused)["error"].toString().isEmpty());

    UserStationStore reread(store->filePath());
    reread.load();
    ASSERT_EQ(reread.stations().size(), 2);
    EXPECT_EQ(reread.stations()[0].name, hostile);
    EXPECT_EQ(json(client->Get("/api/stations", withToken()))["stations"].toArray().size(), 2);
}

TEST_F(SiteApi, PlaylistsComeInAddingOnlyNewWebStreamsAndGoOutAsFiles) {
    ASSERT_EQ(addStation(stationJson("A", "https://e.org/a"))->status, 200);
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

// The server is stopped before the file is overwritten, so the running store cannot save over the
// damage. On restart the damaged file is moved aside to stations.json.bad, and the list's problem
// text names that file.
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
    // The directory now answers with an empty list, yet two stations still come back and no new
    // request is made, so the answer came from the cache.
    EXPECT_EQ(json(search("field=tag&q=learning%20english"))["stations"].toArray().size(), 2);
    EXPECT_EQ(directory.requestedPaths().size(), 1);
}

// Port 1 has no listener: the search answers 503 with kDirectoryUnreachable while the station
// routes keep working. An empty directory address turns the search off, and it answers 404 with
// kDirectoryOff.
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

// The page changes one station at a time, named by the number the list gives it; a change that
// cannot be made changes nothing.
TEST_F(SiteApi, EachChangeTouchesOneStationByItsNumber) {
    QHash<QString, QString> ids;
    for (const QString name : {"A", "B", "C"}) {
        auto added = addStation(stationJson(name, "https://e.org/" + name));
        ASSERT_EQ(added->status, 200) << added->body;
        ids[name] = QString::number(json(added)["station"].toObject()["id"].toInteger());
    }
    struct Step {
        const char* method;
        const char* path; // %A: the number of station A
        QByteArray body;
        int status;
        qsizetype position; // where the answer says the station is (or was)
        QStringList namesAfter;
    };
    const QStringList two{"C", "A"};
    const Step steps[] = {
        {"PUT",
         "/api/stations/%B",
         bytesOf(stationJson(" B2\n", "https://e.org/b2")),
         200,
         1,
         {"A", "B2", "C"}},
        {"POST", "/api/stations/%C/move", R"({"position": 0})", 200, 0, {"C", "A", "B2"}},
        {"POST", "/api/stations/%A/move", R"({"position": 2})", 200, 2, {"C", "B2", "A"}},
        {"DELETE", "/api/stations/%B", {}, 200, 1, two},
        {"DELETE", "/api/stations/%B", {}, 404, -1, two},
        {"PUT", "/api/stations/%B", bytesOf(stationJson("B", "https://e.org/b")), 404, -1, two},
        {"PUT", "/api/stations/%A", bytesOf(stationJson("A", "javascript:x")), 400, -1, two},
        {"PUT", "/api/stations/%A", "not json", 400, -1, two},
        {"POST", "/api/stations/%A/move", R"({"position": 2})", 400, -1, two},
        {"POST", "/api/stations/%A/move", R"({"position": -1})", 400, -1, two},
        {"POST", "/api/stations/%A/move", "{}", 400, -1, two},
        {"POST", "/api/stations", "[]", 400, -1, two},
        {"PUT", "/api/stations", R"({"stations": []})", 404, -1, two},
        {"PATCH", "/api/stations/%A", bytesOf(stationJson("A", "https://e.org/a")), 404, -1, two},
    };
    for (const Step& step : steps) {
        QString path = QString::fromLatin1(step.path);
        // The keys are single letters, so replacing "%A" never touches "%B" or "%C".
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            path.replace("%" + it.key(), it.value());
        SCOPED_TRACE(std::string(step.method) + " " + path.toStdString());
        auto answer = call(step.method, path.toStdString(), step.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, step.status) << answer->body;
        // A successful answer gives the station's position, or the position it had before a
        // delete; a failure gives error text.
        if (step.status == 200)
            EXPECT_EQ(json(answer)["position"].toInteger(), step.position);
        else
            EXPECT_FALSE(json(answer)["error"].toString().isEmpty()) << answer->body;
        EXPECT_EQ(names(), step.namesAfter);
        UserStationStore reread(store->filePath());
        reread.load();
        // After every step, success or failure, the saved file equals the list in memory.
        EXPECT_EQ(reread.stations(), store->stations()) << "the file follows every change";
    }
    const QJsonArray listed = json(client->Get("/api/stations", withToken()))["stations"].toArray();
    ASSERT_EQ(listed.size(), 2);
    // A, moved twice, still has the number it was given when added.
    EXPECT_EQ(QString::number(listed[1].toObject()["id"].toInteger()), ids["A"]);
}

// A long playlist comes in at once, and every change afterwards still sends one station.
TEST_F(SiteApi, AFileOfFiftyThousandStationsComesInAndTheListStaysEditable) {
    // Importing 50,000 entries can take far longer than the usual 15 s read limit.
    client->set_read_timeout(120);
    // The file's repeated stream and its local file are left out.
    const std::string m3u = generatedM3u(50000) + "http://r0.example.net/s/0\nfile:///etc/passwd\n";
    auto imported = importFile("m3u", m3u);
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->status, 200) << imported->body.substr(0, 200);
    const QJsonObject answer = json(imported);
    EXPECT_EQ(answer["added"].toInt(), 50000);
    const QJsonArray added = answer["addedStations"].toArray();
    ASSERT_EQ(added.size(), 50000);
    ASSERT_EQ(store->stations().size(), 50000);
    const auto idOf = [&added](int index) {
        return std::to_string(added[index].toObject()["id"].toInteger());
    };

    // Edit entry 25000, then move 49999 to the front, which puts Edited at 25001; deleting
    // "Imported 0", now at 1, brings Edited back to 25000 and "Imported 1" to 1. Adding "Last"
    // returns the count to 50,000.
    EXPECT_EQ(call("PUT", "/api/stations/" + idOf(25000),
                   bytesOf(stationJson("Edited", "https://e.org/edited")))
                  ->status,
              200);
    EXPECT_EQ(call("POST", "/api/stations/" + idOf(49999) + "/move", R"({"position": 0})")->status,
              200);
    EXPECT_EQ(call("DELETE", "/api/stations/" + idOf(0))->status, 200);
    EXPECT_EQ(addStation(stationJson("Last", "https://e.org/last"))->status, 200);

    UserStationStore reread(store->filePath());
    reread.load();
    const QList<StationEntry> kept = reread.stations();
    ASSERT_EQ(kept.size(), 50000);
    EXPECT_EQ(kept[0].name, "Imported 49999");
    EXPECT_EQ(kept[25000].name, "Edited");
    EXPECT_EQ(kept[1].name, "Imported 1");
    EXPECT_EQ(kept.last().name, "Last");

    // Importing the same file again adds only the streams edited or removed above.
    auto again = importFile("m3u", m3u);
    ASSERT_EQ(again->status, 200);
    EXPECT_EQ(json(again)["added"].toInt(), 2);
}

// The list holds a limit of stations (here 5): a file that would take it past the limit is
// refused whole, in words, and so is a body too large for any such file.
TEST_F(SiteApi, AFileThatWouldOverfillTheListIsRefusedWhole) {
    // The limit is 5, with no directory. "Mine" has the stream of generated entry 1. The six-entry
    // file would make six stations and is refused whole with 413; the five-entry file adds four
    // (entry 1 is already there), filling the list, so one more single add gets 400.
    startServer(QString(), std::chrono::seconds(10), 5);
    ASSERT_EQ(addStation(stationJson("Mine", "http://r1.example.net/s/1"))->status, 200);
    const QString tooLarge = QStringLiteral("文件太大：最多 5 个电台");

    // Six entries, one of them already listed: six stations in all.
    auto refused = importFile("m3u", generatedM3u(6));
    ASSERT_EQ(refused->status, 413);
    EXPECT_EQ(json(refused)["error"].toString(), tooLarge);
    EXPECT_EQ(names(), QStringList{"Mine"}) << "nothing of a refused file is added";

    auto fits = importFile("m3u", generatedM3u(5));
    ASSERT_EQ(fits->status, 200) << fits->body;
    EXPECT_EQ(json(fits)["added"].toInt(), 4);
    auto full = addStation(stationJson("More", "https://e.org/more"));
    EXPECT_EQ(full->status, 400);
    EXPECT_EQ(json(full)["error"].toString(), QStringLiteral("我的电台已满：最多 5 个电台"));

    const QJsonObject listed = json(client->Get("/api/stations", withToken()));
    EXPECT_EQ(listed["maxStations"].toInt(), 5);
    EXPECT_EQ(listed["tooLarge"].toString(), tooLarge);
    // The import byte limit does not depend on the station limit of 5: it is the site-wide
    // kMaxImportBytes, above 10,000,000 bytes.
    const qint64 maxBytes = listed["maxImportBytes"].toInteger();
    ASSERT_GT(maxBytes, 100000 * 100) << "room for a list of the program's limit";
    EXPECT_EQ(maxBytes, kMaxImportBytes) << "the page is told the limit the site keeps";
}

// A body larger than its route takes is refused on its announced length, before it is read, and
// an "/api/" route says why in words the page shows; one just within the limit is read.
TEST_F(SiteApi, ABodyTooLargeIsRefusedInWords) {
    const QString fullList = tooLargeImportMessage(kMaxListenerStations);
    const struct {
        const char* request;
        qint64 length;
        int status;
        QString said; // empty: no words
    } cases[] = {
        {"POST /api/stations/import?format=m3u", kMaxImportBytes + 1, 413, fullList},
        {"POST /api/stations", kMaxApiBodyBytes + 1, 413, kApiBodyTooLarge},
        {"PUT /api/stations/1", kMaxApiBodyBytes + 1, 413, kApiBodyTooLarge},
        {"POST /api/stations/1/move", kMaxApiBodyBytes + 1, 413, kApiBodyTooLarge},
        {"GET /api/directory?field=name&q=bbc", kMaxApiBodyBytes + 1, 413, kApiBodyTooLarge},
        {"POST /radio/english/", kMaxApiBodyBytes + 1, 413, {}},
        {"POST /api/stations", kMaxApiBodyBytes, 400, QStringLiteral("电台无效")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost,
                             static_cast<quint16>(QUrl(server->address()).port()));
        ASSERT_TRUE(socket.waitForConnected(5000));
        // The Host header is the server's own authority, so the host check passes and only the
        // size decides.
        socket.write(QByteArray(c.request) +
                     " HTTP/1.1\r\nHost: " + QUrl(server->address()).authority().toLatin1() +
                     "\r\nX-Quillora-Token: " + server->token().toLatin1() +
                     "\r\nContent-Length: " + QByteArray::number(c.length) + "\r\n\r\n");
        if (c.status != 413)
            socket.write(QByteArray(c.length, 'x'));
        QByteArray reply;
        // Reading stops once nothing arrives for 5 s or the connection closes.
        while (socket.waitForReadyRead(5000))
            reply += socket.readAll();
        const qsizetype headEnd = reply.indexOf("\r\n\r\n");
        ASSERT_GE(headEnd, 0) << reply.toStdString();
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 " + QByteArray::number(c.status)))
            << reply.toStdString();
        // The body is whatever follows the blank line. A page route refuses with no body, while
        // "/api/" routes give JSON error text.
        const QByteArray body = reply.mid(headEnd + 4);
        if (c.said.isEmpty())
            EXPECT_TRUE(body.isEmpty()) << body.toStdString();
        else
            EXPECT_EQ(QJsonDocument::fromJson(body).object()["error"].toString(), c.said)
                << body.toStdString();
    }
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

// The site passes a limit to the directory and cuts a longer answer to that many entries, keeping
// the first ones in order, both when fresh and when read from the cache.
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
    // Over 4 MiB of otherwise valid stations, which the site treats as not the directory's answer.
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
    // The same query gets a different error in each case, which shows that failed searches are not
    // cached. The page always gets 503, with words for each failure; 404 counts as not the
    // directory's answer, and 500 names the status.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        directory.serve("/json/stations/search", c.body, c.type, c.status);
        auto failed = search("field=name&q=bbc");
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, 503);
        EXPECT_EQ(json(failed)["error"].toString(), c.said);
    }
    // The four failure texts must differ from one another, or the page could not tell the cases
    // apart.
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

    // After a stall, serving again answers normally, so a timed-out search does not block later
    // ones.
    directory.serve("/json/stations/search", kDirectoryAnswer, "application/json");
    EXPECT_EQ(search("field=name&q=bbc")->status, 200) << "a later search still works";
}
