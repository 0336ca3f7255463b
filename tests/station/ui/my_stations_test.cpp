// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's own stations and the directory search on the built-in site's page, with the
// page's player heard on the private sound server: a station added through the page plays when
// started by name, is still there after a restart, goes out in an exported file, and a search
// finds, plays and adds stations. Another site's page in the same browser reaches none of it.
#include "station/core/listening_starter.h"
#include "station/core/site_server.h"
#include "station/core/user_stations.h"
#include "station/ui/station_page.h"
#include "support/files.h"
#include "support/loopback_server.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

// Names a careless page would run as markup or script.
const QString kHostileName =
    QStringLiteral("<img src=x onerror=\"document.title='hit'\">测试台'\"&");

// Each test gets a temporary folder holding a copy of the built site, with a 660 Hz tone file
// added under test/. Members are destroyed in reverse order of declaration, so the page goes
// first, then the server and store, and the temporary folder last.
class MyStations : public ::testing::Test {
protected:
    void SetUp() override {
        site = folder.filePath("site");
        ASSERT_TRUE(test::copyFolder(QStringLiteral(QUILLORA_BUILT_SITE), site));
        QDir().mkpath(QDir(site).filePath("test"));
        ASSERT_TRUE(test::writeToneFile(QDir(site).filePath("test/tone.mp3"), 660, 30,
                                        test::ToneFormat::Mp3));
        startSite();
        // Checking for silence first means a later heard() can only be caused by this test's own
        // playback.
        ASSERT_TRUE(silent()) << "the private sound server cannot be read, or is not silent";
    }

    void startSite(const QString& directoryAddress = {},
                   qsizetype maxStations = kMaxListenerStations) {
        // The server is ended before the store is replaced, because it is handed a raw pointer to
        // the store; replacing the store first would leave a running server pointing at a freed
        // one.
        server.reset();
        store =
            std::make_unique<UserStationStore>(folder.filePath("data/stations.json"), maxStations);
        store->load();
        server = std::make_unique<StationSiteServer>(
            site, SiteServices{store.get(),
                               DirectorySettings{directoryAddress.isEmpty() ? directory.url("")
                                                                            : directoryAddress,
                                                 folder.filePath("cache"), "test"}});
        ASSERT_TRUE(server->start());
        // The page is told the site's address and token before it navigates, so the site's own
        // requests are admitted.
        page.admitSite(StationSiteAddress{server->address(), server->token()});
        page.resize(800, 600);
        // The page of the server before lists its stations too: only the new page's mark counts.
        bool loaded = false;
        const QMetaObject::Connection connection =
            QObject::connect(&page, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
        page.navigate(server->address() + "/radio/english");
        const bool finished = waitUntil([&] { return loaded; }, 30000);
        // The connection is dropped because the lambda holds a reference to a local that is about
        // to go out of scope.
        QObject::disconnect(connection);
        ASSERT_TRUE(finished);
        ASSERT_TRUE(waitUntil(
            [&] {
                return run("document.documentElement.dataset.stations") == QStringLiteral("listed");
            },
            30000));
    }

    // The tone is served by the site itself from the test folder copied in during SetUp.
    QString tone() const { return server->address() + "/test/tone.mp3"; }

    // Runs a script in the page's own world, as the page's scripts do.
    QVariant run(const QString& script) {
        QVariant result;
        bool done = false;
        // The answer arrives through a callback, and run waits until it does; if none comes before
        // waitUntil gives up, the result stays an empty QVariant.
        page.page()->runJavaScript(script, [&](const QVariant& answer) {
            result = answer;
            done = true;
        });
        waitUntil([&] { return done; });
        return result;
    }
    static QString js(const QString& text) {
        // A one-element JSON array with its brackets cut off leaves a quoted and escaped
        // JavaScript string literal: the text a"b gives ["a\"b"], and then "a\"b".
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }
    QString text() { return run("document.documentElement.innerText").toString(); }

    void addThroughForm(const QString& name, const QString& stream) {
        // Name and stream are filled in as the listener would type them, format and language are
        // fixed, and the add button is clicked so the page's own handler sends the station.
        run(QStringLiteral("(function () { var f = document.querySelector('.station-form');"
                           "f.elements.name.value = %1; f.elements.stream.value = %2;"
                           "f.elements.format.value = 'mp3'; f.elements.language.value = 'en';"
                           "f.querySelector('button[name=add]').click(); })()")
                .arg(js(name), js(stream)));
    }
    // Hands the page's import a file made in the page by the script fileScript (an expression
    // giving a File), as the listener's choice would.
    void importThroughPage(const QString& fileScript) {
        // A DataTransfer is the way a page script can build a FileList. Setting the files does not
        // fire change by itself, so the event is sent by hand; any thrown error comes back as text
        // and fails the assert.
        const QVariant failure =
            run(QStringLiteral("(function () { try { var chooser = document.querySelector("
                               "'#my-stations input[name=import]'); var files = new DataTransfer();"
                               "files.items.add(%1); chooser.files = files.files;"
                               "chooser.dispatchEvent(new Event('change')); return ''; }"
                               "catch (e) { return String(e); } })()")
                    .arg(fileScript));
        ASSERT_EQ(failure.toString(), QString());
    }
    QString notice() {
        return run("document.querySelector('#my-stations .notice').textContent").toString();
    }
    // Presses a button of the station at that place in the list, on its page of the list.
    void press(int place, const QString& button) {
        // The list is shown in pages. The page-number input is set to the 1-based place of the
        // item's page among its siblings, and change is sent so that page is shown before the
        // button is clicked.
        run(QStringLiteral(
                "(function () { var item = document.querySelectorAll('#my-stations li')[%1];"
                "var page = item.parentNode; var number = document.querySelector("
                "'#my-stations input[name=page]'); number.value = "
                "Array.prototype.indexOf.call(page.parentNode.children, page) + 1;"
                "number.dispatchEvent(new Event('change'));"
                "item.querySelector('button[name=%2]').click(); })()")
                .arg(place)
                .arg(button));
    }
    QString shownName(int place) {
        return run(QStringLiteral("document.querySelectorAll('#my-stations a')[%1].textContent")
                       .arg(place))
            .toString();
    }
    int shownCount() { return run("document.querySelectorAll('#my-stations a').length").toInt(); }
    // Names as the store holds them, to compare against what the page shows.
    QStringList storedNames() const {
        QStringList names;
        for (const StationEntry& station : store->stations())
            names.append(station.name);
        return names;
    }
    QStringList myStationNames() {
        return run("Array.prototype.map.call(document.querySelectorAll('#my-stations a'),"
                   "function (a) { return a.textContent; })")
            .toStringList();
    }

    static bool heard() {
        // Heard means the test monitor's level rises above 0.05; silent() waits for it to fall
        // below 0.001.
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 250) > 0.05; }, 15000);
    }
    static bool silent() {
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 400) < 0.001; }, 10000);
    }
    bool startByName(const QString& name) {
        // A StationAvailability built with no list answers every name with an empty reason, so
        // only the page decides whether the station plays.
        ListeningStarter starter(page, StationAvailability());
        bool playing = false;
        bool refused = false;
        QObject::connect(&starter, &ListeningStarter::playing, [&] { playing = true; });
        QObject::connect(&starter, &ListeningStarter::cannotListen, [&] { refused = true; });
        starter.start(name);
        // True only if playing is signalled before a refusal or before the wait gives up.
        return waitUntil([&] { return playing || refused; }, 20000) && playing;
    }
    void stop() {
        page.stopPlaying();
        EXPECT_TRUE(silent()) << "listening did not stop";
    }

    QTemporaryDir folder;
    QString site;
    test::LoopbackServer directory;
    std::unique_ptr<UserStationStore> store;
    std::unique_ptr<StationSiteServer> server;
    StationPage page;
};

} // namespace

TEST_F(MyStations, AStationAddedOnThePagePlaysByNameAndIsThereAfterARestart) {
    // The hostile name both checks escaping on the page and is the station later started by part
    // of its name.
    addThroughForm(kHostileName, tone());
    ASSERT_TRUE(waitUntil([&] { return myStationNames() == QStringList{kHostileName}; }))
        << text().toStdString();
    // Had the name been run as markup, its onerror handler would have set the title to "hit".
    EXPECT_NE(run("document.title").toString(), "hit") << "a name ran as markup";
    EXPECT_EQ(store->stations().size(), 1);

    // Only a part of the stored name is given, so the station is found by the name containing it.
    ASSERT_TRUE(startByName(QStringLiteral("测试台")));
    EXPECT_TRUE(heard());
    // A frequency within 25 of 660 shows the sound is the test tone and not something else.
    EXPECT_NEAR(test::sourceFrequency(test::kTestMonitor, 500), 660, 25);
    stop();

    // Starting the site again builds a new store from the file, as a restart would.
    startSite();
    EXPECT_EQ(myStationNames(), QStringList{kHostileName});
}

TEST_F(MyStations, ARefusedAddressIsSaidAndNothingIsAdded) {
    addThroughForm(QStringLiteral("Local"), QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(waitUntil([&] { return text().contains(QStringLiteral("无法保存")); }));
    EXPECT_TRUE(myStationNames().isEmpty());
    EXPECT_TRUE(store->stations().isEmpty());
}

TEST_F(MyStations, ADamagedListIsSetAsideAndSaidOnThePage) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("data")));
    // The file is truncated before the site starts, so the store's load sets it aside as ".bad"
    // and the page reports the list as damaged.
    ASSERT_TRUE(test::writeFile(folder.filePath("data/stations.json"), "{\"stations\": [ {"));
    startSite();
    EXPECT_TRUE(waitUntil([&] { return text().contains(QStringLiteral("已损坏")); }));
    EXPECT_TRUE(QFile::exists(folder.filePath("data/stations.json.bad")));
}

TEST_F(MyStations, ASearchShowsTheDirectorysStationsPlaysOneAndAddsOne) {
    // Two results shaped like a directory's search answer; only the first has a bitrate and an
    // icon, the icon pointing at a path the site does not serve.
    const QJsonArray answer{QJsonObject{{"name", "Tone FM"},
                                        {"url_resolved", tone()},
                                        {"country", "Testland"},
                                        {"language", "english"},
                                        {"codec", "MP3"},
                                        {"bitrate", 128},
                                        {"favicon", server->address() + "/missing.png"}},
                            QJsonObject{{"name", "Second FM"},
                                        {"url_resolved", tone() + "?second"},
                                        {"country", "Elsewhere"},
                                        {"language", "english"},
                                        {"codec", "AAC"}}};
    directory.serve("/json/stations/search", QJsonDocument(answer).toJson(), "application/json");
    run("var f = document.querySelector('.search-form'); f.elements.field.value = 'tag';"
        "f.elements.q.value = 'learning'; f.querySelector('button').click();");
    ASSERT_TRUE(waitUntil([&] { return text().contains("Testland"); })) << text().toStdString();
    // Each result line shows language, codec and bitrate in that order.
    EXPECT_TRUE(text().contains("english · MP3 · 128 kbps"));
    EXPECT_EQ(run("document.querySelectorAll('#station-search .result').length").toInt(), 2);

    // The first result's play button plays its resolved address straight away, and the page names
    // it as playing.
    run("document.querySelector('#station-search .result button[name=play]').click()");
    EXPECT_TRUE(heard());
    EXPECT_TRUE(waitUntil([&] { return text().contains(QStringLiteral("正在播放：Tone FM")); }));
    stop();

    // The second result's add button stores it, and its resolved address becomes the stored
    // stream.
    run("document.querySelectorAll('#station-search .result button[name=add]')[1].click()");
    ASSERT_TRUE(waitUntil([&] { return myStationNames() == QStringList{"Second FM"}; }));
    ASSERT_EQ(store->stations().size(), 1);
    EXPECT_EQ(store->stations()[0].stream, tone() + "?second");
}

TEST_F(MyStations, WithoutTheDirectoryTheSearchSaysSoAndTheRestWorks) {
    // The words go raw between single quotes in the script, so only plain words such as "bbc" can
    // be passed.
    const auto searchFor = [&](const char* words) {
        run(QStringLiteral("var f = document.querySelector('.search-form'); f.elements.q.value = "
                           "'%1'; f.querySelector('button').click();")
                .arg(QString::fromLatin1(words)));
    };
    // The stand-in knows no search: what answers is not the directory.
    searchFor("bbc");
    EXPECT_TRUE(waitUntil([&] { return text().contains(kDirectoryNotItsAnswer); }))
        << text().toStdString();
    // Nothing listens there: what a machine without network gets.
    startSite(QStringLiteral("http://127.0.0.1:1"));
    searchFor("bbc");
    EXPECT_TRUE(waitUntil([&] { return text().contains(kDirectoryUnreachable); }))
        << text().toStdString();
    // Adding a station still works while the search is failing.
    addThroughForm(QStringLiteral("Still works"), tone());
    EXPECT_TRUE(waitUntil([&] { return myStationNames() == QStringList{"Still works"}; }));
}

TEST_F(MyStations, APageWhoseRendererEndsComesBackAndPlaysItsStationAgain) {
    addThroughForm(QStringLiteral("Crash FM"), tone());
    ASSERT_TRUE(waitUntil([&] { return myStationNames() == QStringList{"Crash FM"}; }));
    ASSERT_TRUE(startByName(QStringLiteral("Crash FM")));
    ASSERT_TRUE(heard());

    bool reloaded = false;
    QObject::connect(&page, &StationPage::reloadFinished, [&] { reloaded = true; });
    page.load(QUrl(QStringLiteral("chrome://crash")));
    ASSERT_TRUE(waitUntil([&] { return reloaded; }, 30000));
    // After the reload the page resumes the station that was playing and names it again.
    EXPECT_TRUE(
        waitUntil([&] { return text().contains(QStringLiteral("正在播放：Crash FM")); }, 15000))
        << text().toStdString();
    EXPECT_TRUE(heard());
    stop();
}

// A long playlist comes in through the page, which shows all of it and still changes one station
// at a time; the program starts the last station of the list by its name.
TEST_F(MyStations, AFileOfFiftyThousandStationsComesInAndStaysEditable) {
    // The script builds 50000 entries spread over 13 hosts and then the tone as "Tone Last", 50001
    // in all; js(tone()) puts the address in as a quoted literal.
    importThroughPage(
        QStringLiteral("(function () { var lines = ['#EXTM3U'];"
                       "for (var i = 0; i < 50000; i++) lines.push('#EXTINF:-1,Imported ' + i,"
                       "'http://r' + (i % 13) + '.example.net/s/' + i);"
                       "lines.push('#EXTINF:-1,Tone Last', %1);"
                       "return new File([lines.join('\\n')], 'big.m3u'); })()")
            .arg(js(tone())));
    ASSERT_TRUE(
        waitUntil([&] { return notice() == QStringLiteral("已导入 50001 个电台"); }, 120000))
        << notice().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shownCount() == 50001; }, 60000)) << shownCount();
    ASSERT_EQ(store->stations().size(), 50001);

    // Each change is waited for on the page, which shows it once the site has kept it.
    press(25000, "edit");
    run("var f = document.querySelector('.station-form'); f.elements.name.value = 'Edited';"
        "f.querySelector('button[name=add]').click();");
    ASSERT_TRUE(waitUntil([&] { return shownName(25000) == "Edited"; }));
    // Removing place 0 drops "Imported 0" and moves every station up one, so "Edited" is now at
    // 24999 and the count falls to 50000.
    press(0, "remove");
    ASSERT_TRUE(waitUntil([&] { return shownCount() == 50000; }));
    // "Tone Last" is now last, at 49999; moving it up puts it at 49998 and leaves "Imported 49999"
    // last.
    press(49999, "up");
    ASSERT_TRUE(waitUntil([&] { return shownName(49998) == "Tone Last"; }));

    // The store must show the same three changes: "Imported 1" first, "Edited" at 24999 and
    // "Imported 49999" last.
    const QStringList stored = storedNames();
    EXPECT_EQ(stored.first(), "Imported 1");
    EXPECT_EQ(stored[24999], "Edited");
    EXPECT_EQ(stored.last(), "Imported 49999");
    const QStringList shown = myStationNames();
    ASSERT_EQ(shown.size(), stored.size());
    // The sizes are asserted equal first, so the stored range is long enough for mismatch to walk
    // alongside the shown one.
    const auto differs = std::mismatch(shown.cbegin(), shown.cend(), stored.cbegin());
    EXPECT_TRUE(differs.first == shown.cend())
        << "the page shows the list as it is kept, but not from place "
        << differs.first - shown.cbegin() << ": " << differs.first->toStdString();

    // The last station of so long a list is still found and played by its name.
    ASSERT_TRUE(startByName(QStringLiteral("Tone Last")));
    EXPECT_TRUE(heard());
    stop();
}

// A file too large for the list is refused in words: on its size before it is sent, or by the
// site when it holds more stations than the list may (here 3).
TEST_F(MyStations, AFileTooLargeIsRefusedInWords) {
    // The site is restarted with a cap of 3 stations.
    startSite({}, 3);
    struct Case {
        const char* file;
        const char* said;
    };
    // The first file is one byte over 32 MiB and is refused on its size alone; the second holds
    // four addresses, one over the cap, and the site's refusal is shown with the import-failure
    // prefix.
    const Case cases[] = {
        {"new File([new Uint8Array(32 * 1024 * 1024 + 1)], 'huge.m3u')", "文件太大：最多 3 个电台"},
        {"new File(['http://e.org/1\\nhttp://e.org/2\\nhttp://e.org/3\\nhttp://e.org/4\\n'],"
         " 'four.m3u')",
         "导入失败：文件太大：最多 3 个电台"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        importThroughPage(QString::fromUtf8(c.file));
        EXPECT_TRUE(waitUntil([&] { return notice() == QString::fromUtf8(c.said); }))
            << notice().toStdString();
        // After each refusal both the store and the page stay empty.
        EXPECT_TRUE(store->stations().isEmpty());
        EXPECT_EQ(shownCount(), 0);
    }
}

TEST_F(MyStations, TheExportButtonsSaveTheListIntoTheDownloadsFolder) {
    addThroughForm(QStringLiteral("Export FM"), tone());
    ASSERT_TRUE(waitUntil([&] { return myStationNames() == QStringList{"Export FM"}; }));
    const struct {
        const char* button;
        const char* file;
        QString holds;
    } kinds[] = {{"export-json", "stations.json", QStringLiteral("\"name\": \"Export FM\"")},
                 {"export-m3u", "stations.m3u", QStringLiteral("#EXTINF:-1,Export FM")},
                 {"export-pls", "stations.pls", QStringLiteral("Title1=Export FM")}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.button);
        // The QPointer becomes null if the request object is deleted, so the wait never touches a
        // freed request.
        QPointer<QWebEngineDownloadRequest> download;
        const QMetaObject::Connection requested =
            QObject::connect(page.page()->profile(), &QWebEngineProfile::downloadRequested,
                             [&](QWebEngineDownloadRequest* request) { download = request; });
        run(QStringLiteral("document.querySelector('button[name=%1]').click()")
                .arg(QString::fromLatin1(kind.button)));
        const bool finished = waitUntil([&] { return download && download->isFinished(); });
        // Each kind connects its own slot and drops it afterwards, so the next button's download
        // is not mixed up with this one's.
        QObject::disconnect(requested);
        ASSERT_TRUE(finished) << text().toStdString();
        ASSERT_EQ(download->state(), QWebEngineDownloadRequest::DownloadCompleted);
        // Only the base name is compared, so a suffix or number added to the saved name still
        // passes.
        EXPECT_TRUE(download->downloadFileName().startsWith(
            QFileInfo(QString::fromLatin1(kind.file)).completeBaseName()));
        QFile saved(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << saved.fileName().toStdString();
        EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(kind.holds)) << kind.file;
    }
}

// A page of another site, shown in the program's own browser, asks the built-in site to change
// the list as a form could, and to hand the list over: both are refused.
TEST_F(MyStations, AnotherSitesPageInTheSameBrowserReachesNoneOfIt) {
    addThroughForm(QStringLiteral("Mine"), tone());
    ASSERT_TRUE(waitUntil([&] { return myStationNames() == QStringList{"Mine"}; }));
    // The loopback server plays the other site, on an address other than the built-in site's.
    directory.serve("/other", "<!DOCTYPE html><title>other</title><p>other site</p>",
                    "text/html; charset=utf-8");
    page.navigate(directory.url("/other"));
    ASSERT_TRUE(waitUntil([&] { return run("document.title").toString() == "other"; }, 30000));

    // A no-cors POST can be sent from any page, as a form could; the title changes once the
    // request settles either way, and the store check at the end shows whether the import was
    // taken.
    run(QStringLiteral(
            "fetch(%1, {method: 'POST', mode: 'no-cors', body: '#EXTM3U\\nhttp://e.org/x\\n'})"
            ".then(function () { document.title = 'sent'; },"
            " function () { document.title = 'failed'; })")
            .arg(js(server->address() + "/api/stations/import?format=m3u")));
    ASSERT_TRUE(waitUntil([&] { return run("document.title").toString() != "other"; }));
    // The other page then navigates the whole browser to the export address; the site's refusal
    // text has to appear there instead of the list.
    run(QStringLiteral("location.href = %1")
            .arg(js(server->address() + "/api/stations/export?format=json")));
    EXPECT_TRUE(waitUntil([&] { return text().contains(QStringLiteral("拒绝访问")); }, 30000))
        << text().toStdString();
    EXPECT_FALSE(text().contains(QStringLiteral("Mine")));
    // The store still holds exactly the one station added at the start.
    ASSERT_EQ(store->stations().size(), 1);
    EXPECT_EQ(store->stations()[0].name, "Mine");
}

// The compact main window gives the page 328 px: no page of the site runs off its right edge
// (a station cut as "美国之音 Vo"), and the last row can be scrolled into sight.
TEST_F(MyStations, TheSitesPagesFitTheCompactWindowAndScrollToTheirLastRow) {
    // 328 px is the width the compact window gives the page.
    page.resize(328, 281);
    const QString fits = QStringLiteral(
        "document.documentElement.scrollWidth <= document.documentElement.clientWidth");
    // The page is scrolled to the bottom, and its last element under main must end within the
    // window's height; the extra pixel allows for rounding.
    const QString lastRowInSight = QStringLiteral(
        "(function () { var e = document.scrollingElement; e.scrollTop = e.scrollHeight;"
        "var all = document.querySelectorAll('main *'); var last = all[all.length - 1];"
        "return last.getBoundingClientRect().bottom <= window.innerHeight + 1; })()");
    ASSERT_TRUE(waitUntil([&] { return run(fits).toBool(); }, 5000))
        << "/radio/english is " << run("document.documentElement.scrollWidth").toInt()
        << " px wide";
    EXPECT_TRUE(run(lastRowInSight).toBool());
    // The other two pages of the site are loaded in turn and checked for width alone.
    for (const char* path : {"/radio/", "/guangbo/"}) {
        bool loaded = false;
        const QMetaObject::Connection connection =
            QObject::connect(&page, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
        page.navigate(server->address() + path);
        ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));
        QObject::disconnect(connection);
        EXPECT_TRUE(waitUntil([&] { return run(fits).toBool(); }, 5000))
            << path << " is " << run("document.documentElement.scrollWidth").toInt() << " px wide";
    }
}
