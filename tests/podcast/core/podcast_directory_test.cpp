// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_directory.h"
#include "podcast/support/podcast_server.h"
#include "podcast/support/recording_delays.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

using namespace quillora;

namespace {

// Answers as the iTunes Search API does, with the fields the directory reads and some it
// does not.
const QByteArray kAnswer = R"json({
 "resultCount": 4,
 "results": [
  {"wrapperType": "track", "kind": "podcast", "collectionName": "Six Minute English",
   "artistName": "The Broadcaster", "artworkUrl100": "https://img.example.org/six/100x100.jpg",
   "artworkUrl600": "https://img.example.org/six/600x600.jpg",
   "feedUrl": "https://feeds.example.org/six.xml", "trackCount": 300},
  {"collectionName": "No artwork", "artistName": "Someone",
   "feedUrl": "http://feeds.example.org/plain.xml"},
  {"collectionName": "Bad feed", "artistName": "Someone", "feedUrl": "file:///etc/passwd"},
  {"collectionName": "No feed at all", "artistName": "Someone"},
  {"collectionName": "Odd artwork", "artistName": "Someone", "artworkUrl100": "javascript:x()",
   "feedUrl": "https://feeds.example.org/odd.xml"}
 ]
})json";

// The fixture owns the local HTTP server, the network manager and the recording delays passed to
// each PodcastDirectory, plus a context object for the search callback. Being members, they
// outlive every directory built inside a test body.
class PodcastDirectoryTest : public ::testing::Test {
protected:
    // Starts one search and spins the event loop until the callback stores its answer, waiting up
    // to 30000 ms. On timeout the EXPECT fails and an empty DirectorySearch is returned, so the
    // later assertions fail instead of touching a missing value.
    DirectorySearch search(PodcastDirectory& directory, const QString& words) {
        std::optional<DirectorySearch> found;
        directory.search(words, &context, [&found](DirectorySearch s) { found = std::move(s); });
        EXPECT_TRUE(test::waitUntil([&found] { return found.has_value(); }, 30000));
        return found.value_or(DirectorySearch{});
    }

    test::PodcastServer server;
    QNetworkAccessManager network;
    test::RecordingDelays delays;
    QObject context;
};

} // namespace

TEST_F(PodcastDirectoryTest, SearchesForPodcastsAndGivesTitleAuthorArtworkAndFeed) {
    test::Resource r;
    r.body = kAnswer;
    r.contentType = "text/javascript; charset=utf-8";
    server.put("/search", r);
    PodcastDirectory directory(network, delays, server.url("/search"), "Quillora/test");
    ASSERT_TRUE(directory.enabled());
    // The term is trimmed of its outer spaces. It must travel percent-encoded so that +, & and =
    // arrive intact, as the FullyDecoded comparison below checks.
    const DirectorySearch found = search(directory, "  C++ & news = 100%  ");
    ASSERT_TRUE(found.error.isEmpty()) << found.error.toStdString();
    ASSERT_EQ(found.podcasts.size(), 3);
    EXPECT_EQ(found.podcasts[0].title, "Six Minute English");
    EXPECT_EQ(found.podcasts[0].author, "The Broadcaster");
    EXPECT_EQ(found.podcasts[0].artworkUrl, "https://img.example.org/six/100x100.jpg");
    EXPECT_EQ(found.podcasts[0].feedUrl, "https://feeds.example.org/six.xml");
    EXPECT_EQ(found.podcasts[1].artworkUrl, "");
    EXPECT_EQ(found.podcasts[2].title, "Odd artwork");
    EXPECT_EQ(found.podcasts[2].artworkUrl, "");

    const QList<test::SeenRequest> seen = server.requestsFor("/search");
    ASSERT_EQ(seen.size(), 1);
    // seen[0].path carries the query string, so rebuilding a URL from it recovers the query items
    // the server actually received.
    const QUrlQuery query(QUrl(server.url(seen[0].path)));
    EXPECT_EQ(query.queryItemValue("media"), "podcast");
    EXPECT_EQ(query.queryItemValue("term", QUrl::FullyDecoded), "C++ & news = 100%");
    EXPECT_EQ(seen[0].header("User-Agent"), "Quillora/test");
}

// Three failures are checked. An empty base URL turns the directory off, and search answers with
// kPodcastDirectoryOff. An HTML body gives a cannot-read error. An unregistered path answers 404,
// which is named in the error, with no podcasts.
TEST_F(PodcastDirectoryTest, AnOffOrFailingDirectoryIsSaid) {
    PodcastDirectory off(network, delays, QString(), "Quillora/test");
    EXPECT_FALSE(off.enabled());
    EXPECT_EQ(search(off, "english").error, kPodcastDirectoryOff);

    test::Resource broken;
    broken.body = "<html>busy</html>";
    server.put("/html", broken);
    PodcastDirectory html(network, delays, server.url("/html"), "Quillora/test");
    EXPECT_TRUE(search(html, "english").error.contains("无法读取"));

    PodcastDirectory missing(network, delays, server.url("/missing"), "Quillora/test");
    const DirectorySearch failed = search(missing, "english");
    EXPECT_TRUE(failed.error.contains("404")) << failed.error.toStdString();
    EXPECT_TRUE(failed.podcasts.isEmpty());
}
