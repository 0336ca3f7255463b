// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/installation.h"
#include "station/core/browser_engine.h"
#include "station/core/site_address.h"
#include "station/core/site_server.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillora;

namespace {

class BuiltinSite : public ::testing::Test {
protected:
    void SetUp() override {
        // start() has to succeed before address() is read, because the port in the address only
        // exists once the server is running.
        ASSERT_TRUE(server.start());
        const QUrl url(server.address());
        ASSERT_EQ(url.host(), "127.0.0.1");
        // The client is given the literal loopback host and the port parsed from the server's
        // address, so every request in these tests goes over 127.0.0.1.
        client = std::make_unique<httplib::Client>("127.0.0.1", url.port());
    }

    // A falsy Result means the request itself failed (no connection or no reply), which is why
    // each test asserts it before reading status or body.
    httplib::Result get(const std::string& path) { return client->Get(path.c_str()); }

    // As a fixture member the server is built before SetUp and destroyed with the fixture after
    // each test, so each test gets its own fresh server and port.
    StationSiteServer server{QStringLiteral(QUILLORA_SITE_FOLDER)};
    std::unique_ptr<httplib::Client> client;
};

} // namespace

// The home page is fetched before redirects are switched on, so it must answer 200 directly rather
// than through a redirect.
TEST_F(BuiltinSite, ServesTheFourPagesTheProgramUses) {
    auto home = get("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);

    // From here on the client follows Location headers, so /radio/english reaches its folder
    // through the 301 that the next test checks on its own.
    client->set_follow_location(true);
    auto start = get("/radio/english");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    // Each body check looks for a marker text the page is expected to carry, telling the right
    // page apart from any other 200 answer.
    EXPECT_NE(start->body.find("player.js"), std::string::npos);

    auto radio = get("/radio");
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->status, 200);
    EXPECT_NE(radio->body.find("资讯"), std::string::npos);

    auto timetable = get("/guangbo/");
    ASSERT_TRUE(timetable);
    EXPECT_EQ(timetable->status, 200);
    EXPECT_NE(timetable->body.find("节目时间表"), std::string::npos);
}

// The client here does not follow redirects, so the 301 itself and its Location header with the
// added closing slash are what come back.
TEST_F(BuiltinSite, FolderWithoutClosingSlashIsSentOnToTheFolder) {
    auto radio = get("/radio/english");
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->status, 301);
    EXPECT_EQ(radio->get_header_value("Location"), "/radio/english/");
}

TEST_F(BuiltinSite, NothingOutsideTheSiteFolderIsServed) {
    // The paths try to leave the site folder through a plain dot-dot, a dot-dot after a real
    // folder, percent-encoded dots, a leading double slash that could read as another host, and
    // encoded dots under a folder.
    for (const char* path :
         {"/../CMakeLists.txt", "/radio/../../README.md", "/%2e%2e/CMakeLists.txt",
          "//127.0.0.2/radio", "/radio/%2e%2e/%2e%2e/src"}) {
        auto response = get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
        // Requiring an empty Location as well as 404 means the server may not answer any of these
        // with a redirect either.
        EXPECT_TRUE(response->get_header_value("Location").empty()) << path;
    }
}

// Names are collected from groups[].stations[].name in stations.json; a required name counts as
// found when it is a substring of any collected name, so listed names may carry extra text around
// it.
TEST_F(BuiltinSite, StationListNamesEveryStationOfTheSchedulesLists) {
    auto list = get("/stations.json");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    const QJsonObject data =
        QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).object();
    QStringList anchorTexts;
    for (const auto& group : data["groups"].toArray())
        for (const auto& station : group.toObject()["stations"].toArray())
            anchorTexts << station.toObject()["name"].toString();
    const QStringList names = {
        "环球资讯",    "中文环球", "北京新闻", "天津新闻", "安徽新闻", "北京城市广播",
        "天津经济",    "安徽经济", "汕头经济", "北京教学", "北京外语", "CRI环球",
        "CRI新闻",     "英国BBC",  "美国之音", "CRI调频",  "台东教育", "北京体育广播",
        "CRI怀旧金曲", "都市流行", "北京音乐", "北京通俗", "古典音乐", "北京欢乐时光",
        "猫扑电台",    "天津相声", "北京戏曲", "安徽戏曲", "陕西戏曲", "北京长书",
        "天津小说",    "安徽小说", "唐山小说", "北京故事", "苏州故事", "外语教学",
        "怀旧金曲",    "中国之声", "经济之声"};
    for (const QString& name : names) {
        const bool found = std::any_of(anchorTexts.begin(), anchorTexts.end(),
                                       [&](const QString& text) { return text.contains(name); });
        // EXPECT rather than ASSERT lets every missing name be reported in one run instead of
        // stopping at the first.
        EXPECT_TRUE(found) << name.toStdString();
    }
}

// With a site folder that does not exist the server still starts, and any page gets a 404 body
// that contains a message text and the configured folder path.
TEST(BuiltinSiteServer, AMissingFolderIsAPageThatSaysSo) {
    StationSiteServer server(QStringLiteral("/nonexistent/site"));
    ASSERT_TRUE(server.start());
    const QUrl url(server.address());
    httplib::Client client(url.host().toStdString(), url.port());
    auto page = client.Get("/radio/english");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
    EXPECT_NE(page->body.find("找不到电台网站"), std::string::npos);
    EXPECT_NE(page->body.find("/nonexistent/site"), std::string::npos);
}

// The site holds a plain page, a symlink to a file outside, a symlink to the outside folder, and a
// symlink to the page inside; only the plain page and the link that resolves inside answer 200.
TEST(BuiltinSiteServer, OnlyRegularFilesWhoseRealPathIsInsideTheSiteAreServed) {
    QTemporaryDir outside;
    const QString secret = outside.filePath("secret.txt");
    ASSERT_TRUE(test::writeFile(secret, "secret"));
    QTemporaryDir site;
    ASSERT_TRUE(test::writeFile(site.filePath("page.html"), "<p>page</p>"));
    ASSERT_TRUE(QFile::link(secret, site.filePath("leak.txt")));
    ASSERT_TRUE(QFile::link(outside.path(), site.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(site.filePath("page.html"), site.filePath("alias.html")));

    StationSiteServer server(site.path());
    ASSERT_TRUE(server.start());
    const QUrl url(server.address());
    httplib::Client client(url.host().toStdString(), url.port());
    const struct {
        const char* path;
        int status;
    } cases[] = {{"/page.html", 200},
                 {"/alias.html", 200}, // a link that stays inside
                 {"/leak.txt", 404},
                 {"/elsewhere/secret.txt", 404},
                 {"/missing.html", 404}};
    for (const auto& c : cases) {
        auto response = client.Get(c.path);
        ASSERT_TRUE(response) << c.path;
        EXPECT_EQ(response->status, c.status) << c.path;
        // Whatever the status, no response body may contain the outside file's text, so a 404 page
        // must not echo it either.
        EXPECT_EQ(response->body.find("secret"), std::string::npos) << c.path;
    }
}

// folderRedirectTarget gives the path plus a closing slash only for a plain absolute path naming
// an existing folder; an empty result means no redirect, as for a path that already ends in a
// slash, a missing folder, dot or dot-dot segments, a leading double slash, or no leading slash.
TEST(FolderRedirect, OnlyExistingFoldersOfTheSiteAreRedirected) {
    QTemporaryDir site;
    QDir(site.path()).mkpath(QStringLiteral("radio/english"));
    const struct {
        const char* path;
        const char* target;
    } cases[] = {{"/radio", "/radio/"},   {"/radio/english", "/radio/english/"},
                 {"/radio/", ""},         {"/missing", ""},
                 {"/radio/../radio", ""}, {"//radio", ""},
                 {"/./radio", ""},        {"radio", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(folderRedirectTarget(site.path(), QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.target))
            << c.path;
}

TEST(StationSiteAddress, PathsFollowTheSiteWithoutADoubleSlash) {
    const StationSiteAddress site = stationSiteFrom(QStringLiteral(" http://radio.example:8080/ "));
    EXPECT_EQ(site.homePage(), "http://radio.example:8080");
    EXPECT_EQ(site.startPage(), "http://radio.example:8080/radio/english");
    EXPECT_EQ(site.radioPage(), "http://radio.example:8080/radio");
    EXPECT_EQ(site.timetablePage(), "http://radio.example:8080/guangbo/");
}

// stationSiteRefusal returns no value for "builtin" in any letter case with spaces around it, and
// for http or https addresses with a host; anything else, including an empty setting or a scheme
// with no host, gets a refusal text containing the http/https wording.
TEST(StationSiteSetting, OnlyHttpAndHttpsSitesAreTaken) {
    const struct {
        const char* setting;
        bool refused;
    } cases[] = {{"builtin", false},
                 {" BUILTIN ", false},
                 {"http://radio.example", false},
                 {"https://radio.example:8443/", false},
                 {"javascript:alert(1)", true},
                 {"file:///etc/passwd", true},
                 {"radio.example", true},
                 {"http://", true},
                 {"", true}};
    for (const auto& c : cases) {
        const auto refusal = stationSiteRefusal(QString::fromUtf8(c.setting));
        EXPECT_EQ(refusal.has_value(), c.refused) << c.setting;
        if (refusal) {
            EXPECT_TRUE(refusal->contains(QStringLiteral("只能是 http 或 https"))) << c.setting;
        }
    }
}

TEST(BrowserEngine, PagesAreOfferedToAssistiveTechnologyKeepingTheOtherSwitches) {
    // The environment is shared by the whole process, so the old value is saved and put back after
    // the loop; only EXPECTs run inside the loop, so the restore is always reached.
    const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const struct {
        const char* flags;
        const char* offered;
    } cases[] = {
        {"", "--force-renderer-accessibility"},
        {"--disable-gpu --lang=zh-CN", "--disable-gpu --lang=zh-CN --force-renderer-accessibility"},
        {"--force-renderer-accessibility --disable-gpu",
         "--force-renderer-accessibility --disable-gpu"},
    };
    for (const auto& c : cases) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", c.flags);
        offerPagesToAssistiveTechnology();
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray(c.offered)) << c.flags;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before);
}

// A refused setting still yields a usable choice: the refusal text is filled in, and the site
// falls back to the built-in server's loopback address along with its token.
TEST(StationSiteSetting, ARefusedSettingUsesTheBuiltinSite) {
    InstallationSettings installation;
    installation.stationSite = QStringLiteral("javascript:alert(1)");
    StationSiteServer server{QStringLiteral(QUILLORA_SITE_FOLDER)};
    const StationSiteChoice choice = resolveStationSite(installation, server);
    EXPECT_FALSE(choice.refusal.isEmpty());
    EXPECT_EQ(choice.site.homePage(), server.address());
    EXPECT_TRUE(choice.site.homePage().startsWith("http://127.0.0.1:"));
    EXPECT_EQ(choice.site.apiToken, server.token()) << "the program's page needs it";
}

// An outside http site is taken as given and its apiToken stays empty, so the built-in server's
// token is never attached to it.
TEST(StationSiteSetting, AnOutsideSiteIsGivenNoToken) {
    InstallationSettings installation;
    installation.stationSite = QStringLiteral("http://radio.example");
    StationSiteServer server{QStringLiteral(QUILLORA_SITE_FOLDER)};
    const StationSiteChoice choice = resolveStationSite(installation, server);
    EXPECT_EQ(choice.site.homePage(), "http://radio.example");
    EXPECT_TRUE(choice.site.apiToken.isEmpty());
}

// A request carries the token only when it goes to the site's own scheme, host and port with a
// path under /api/, and the initiator has that same scheme, host and port; "/apistations" lacks
// the slash after api, and localhost does not match 127.0.0.1.
TEST(SiteToken, OnlyTheSitesOwnPagesAskingItsApiGetIt) {
    const QUrl site(QStringLiteral("http://127.0.0.1:4100"));
    const struct {
        const char* request;
        const char* initiator;
        bool carries;
    } cases[] = {
        {"http://127.0.0.1:4100/api/stations", "http://127.0.0.1:4100", true},
        {"http://127.0.0.1:4100/api/stations/export?format=m3u", "http://127.0.0.1:4100", true},
        {"http://127.0.0.1:4100/radio/english/", "http://127.0.0.1:4100", false},
        {"http://127.0.0.1:4100/apistations", "http://127.0.0.1:4100", false},
        {"http://127.0.0.1:4100/api/stations", "", false},                      // the program's own
        {"http://127.0.0.1:4100/api/stations", "http://evil.example", false},   // another site
        {"http://127.0.0.1:4100/api/stations", "http://127.0.0.1:4101", false}, // another port
        {"http://127.0.0.1:4100/api/stations", "https://127.0.0.1:4100", false}, // another scheme
        {"http://127.0.0.1:4100/api/stations", "http://localhost:4100", false},
        {"http://localhost:4100/api/stations", "http://localhost:4100", false},
        {"http://stream.example/api/live", "http://127.0.0.1:4100", false}, // a stream elsewhere
        {"http://127.0.0.1:4101/api/stations", "http://127.0.0.1:4100", false},
        {"https://127.0.0.1:4100/api/stations", "http://127.0.0.1:4100", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(carriesSiteToken(site, QUrl(QString::fromLatin1(c.request)),
                                   QUrl(QString::fromLatin1(c.initiator))),
                  c.carries)
            << c.request << " from " << c.initiator;
    // With an empty site URL the result is false even though the request and initiator have no
    // host either, so empty values never match each other.
    const QUrl noSite;
    EXPECT_FALSE(carriesSiteToken(noSite, QUrl(QStringLiteral("http:///api/stations")),
                                  QUrl(QStringLiteral("http://"))));
}

namespace {

// A loopback connection to port, blocking; -1 when it could not be made.
int connectTo(quint16 port) {
    // SOCK_CLOEXEC keeps the descriptor from being inherited by any child process.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    // A steady clock is used so that changes to the system time cannot distort the measured
    // durations.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Holds 200 connections that send nothing and 16 that send half a request line, then checks that a
// normal request is still answered within a second, that a stalled connection is dropped within
// three seconds, and that destroying the server takes under a second while these connections stay
// open.
TEST(BuiltinSiteServer, SlowAndIdleClientsHoldUpNeitherAPageNorTheStop) {
    QTemporaryDir site;
    ASSERT_TRUE(test::writeFile(site.filePath("index.html"), "<p>page</p>"));
    auto server = std::make_unique<StationSiteServer>(site.path());
    ASSERT_TRUE(server->start());
    const QUrl url(server->address());
    const auto port = static_cast<quint16>(url.port());

    std::vector<int> clients;
    for (int idle = 0; idle < 200; ++idle) // connect and say nothing
        clients.push_back(connectTo(port));
    for (int slow = 0; slow < 16; ++slow) { // a request that never ends
        clients.push_back(connectTo(port));
        // The 8 bytes "GET / HT" leave the request line unfinished; MSG_NOSIGNAL stops a peer that
        // has closed the connection from raising SIGPIPE.
        ASSERT_EQ(::send(clients.back(), "GET / HT", 8, MSG_NOSIGNAL), 8);
    }
    // Every connection must have been made before the real request is timed, otherwise fewer
    // clients would be holding up the server.
    ASSERT_EQ(std::count(clients.begin(), clients.end(), -1), 0);

    httplib::Client client(url.host().toStdString(), url.port());
    auto asked = std::chrono::steady_clock::now();
    const auto answer = client.Get("/");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_LT(secondsSince(asked), 1.0);

    // A client that says nothing is let go after a short wait.
    char byte = 0;
    // The 4 s receive timeout bounds the wait; recv returns 0 on a close and -1 on a reset or
    // timeout, so the check under 3 s is what separates the server dropping the connection from
    // the timeout running out.
    timeval patience{4, 0};
    ::setsockopt(clients.back(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    asked = std::chrono::steady_clock::now();
    EXPECT_LE(::recv(clients.back(), &byte, 1, 0), 0);
    EXPECT_LT(secondsSince(asked), 3.0);

    const auto stopping = std::chrono::steady_clock::now();
    // reset destroys the server while all the connections are still open; they are closed only
    // afterwards, so the timing covers a stop with clients still attached.
    server.reset();
    EXPECT_LT(secondsSince(stopping), 1.0);
    for (const int fd : clients)
        ::close(fd);
}
