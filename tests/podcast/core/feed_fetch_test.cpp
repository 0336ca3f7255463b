// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/feed_fetcher.h"
#include "podcast/support/podcast_server.h"
#include "podcast/support/recording_delays.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>
#include <optional>

using namespace quillora;

namespace {

// A minimal RSS body; tests compare fetched documents to it byte for byte.
const QByteArray kFeed = "<rss version=\"2.0\"><channel><title>Feed</title></channel></rss>";

class FeedFetchTest : public ::testing::Test {
protected:
    // Calls fetchFeed with the fixture's context object and waits up to 30 seconds for the
    // callback. On a timeout the expectation fails and an empty FeedFetch is returned.
    FeedFetch fetch(const FeedRequest& request) {
        std::optional<FeedFetch> result;
        fetchFeed(network, delays, policy, request, &context,
                  [&result](FeedFetch fetched) { result = std::move(fetched); });
        EXPECT_TRUE(test::waitUntil([&result] { return result.has_value(); }, 30000));
        return result.value_or(FeedFetch{});
    }
    // A first-time request: no etag and no Last-Modified, so nothing in it is conditional.
    FeedFetch fetch(const QByteArray& path) { return fetch(FeedRequest{server.url(path), {}, {}}); }

    test::PodcastServer server;
    QNetworkAccessManager network;
    test::RecordingDelays delays;
    FeedFetchPolicy policy;
    QObject context;
};

test::Resource feedResource() {
    test::Resource r;
    r.body = kFeed;
    r.contentType = "application/rss+xml";
    return r;
}

test::Resource redirect(int status, const QByteArray& to) {
    test::Resource r;
    r.status = status;
    r.location = to;
    return r;
}

} // namespace

TEST_F(FeedFetchTest, AnUnchangedFeedIsAskedConditionallyAndAnswered304) {
    test::Resource r = feedResource();
    r.etag = "\"v1\"";
    r.lastModified = "Sat, 29 Jun 2024 10:00:00 GMT";
    server.put("/feed.xml", r);

    const FeedFetch first = fetch("/feed.xml");
    ASSERT_EQ(first.kind, FeedFetch::Kind::Fresh) << first.error.toStdString();
    EXPECT_EQ(first.document, kFeed);
    EXPECT_EQ(first.etag, "\"v1\"");
    EXPECT_EQ(first.lastModified, "Sat, 29 Jun 2024 10:00:00 GMT");

    // Passing back the etag and Last-Modified from the first answer makes the second request
    // conditional, and the server answers 304.
    const FeedFetch second =
        fetch(FeedRequest{server.url("/feed.xml"), first.etag, first.lastModified});
    EXPECT_EQ(second.kind, FeedFetch::Kind::NotModified);
    // A 304 has no body, yet the etag is still reported, so the caller keeps its validator.
    EXPECT_TRUE(second.document.isEmpty());
    EXPECT_EQ(second.etag, "\"v1\"");
    const QList<test::SeenRequest> seen = server.requestsFor("/feed.xml");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].header("If-None-Match").isEmpty());
    EXPECT_EQ(seen[1].header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(seen[1].header("If-Modified-Since"), "Sat, 29 Jun 2024 10:00:00 GMT");
}

TEST_F(FeedFetchTest, AFeedComesCompressedWhenTheServerCan) {
    test::Resource r = feedResource();
    // Fifty copies of the same feed repeat enough text to compress well.
    r.body = kFeed.repeated(50);
    r.gzip = true;
    server.put("/feed.xml", r);
    const FeedFetch fetched = fetch("/feed.xml");
    ASSERT_EQ(fetched.kind, FeedFetch::Kind::Fresh) << fetched.error.toStdString();
    EXPECT_EQ(fetched.document, r.body);
    EXPECT_TRUE(
        server.requestsFor("/feed.xml").value(0).header("Accept-Encoding").contains("gzip"));
    // The body must shrink to under a quarter of its size when gzipped, so the fetch really took
    // the compressed path. The document check above then shows the body was decompressed.
    EXPECT_LT(test::gzipped(r.body).size(), r.body.size() / 4); // it really came smaller
}

TEST_F(FeedFetchTest, OnlyPermanentRedirectsMoveTheFeed) {
    server.put("/feed.xml", feedResource());
    struct Case {
        QList<std::pair<QByteArray, test::Resource>> hops;
        QByteArray movedTo; // empty: the feed stays where it was
    };
    // movedTo names the last address reached through an unbroken run of permanent redirects (301
    // or 308) from the start, and the first temporary hop (302 or 307) ends the run. So 301 to /b
    // then 302 gives /b, and 302 then 301 gives nothing.
    const Case cases[] = {
        {{{"/a", redirect(301, "/feed.xml")}}, "/feed.xml"},
        {{{"/a", redirect(308, "/feed.xml")}}, "/feed.xml"},
        {{{"/a", redirect(302, "/feed.xml")}}, ""},
        {{{"/a", redirect(307, "/feed.xml")}}, ""},
        {{{"/a", redirect(301, "/b")}, {"/b", redirect(302, "/feed.xml")}}, "/b"},
        {{{"/a", redirect(302, "/b")}, {"/b", redirect(301, "/feed.xml")}}, ""},
        {{{"/a", redirect(301, "/b")}, {"/b", redirect(308, "/feed.xml")}}, "/feed.xml"},
    };
    for (const Case& c : cases) {
        // Each case puts /a and /b again, replacing the previous case's hops.
        for (const auto& [path, resource] : c.hops)
            server.put(path, resource);
        const FeedFetch fetched = fetch("/a");
        SCOPED_TRACE(c.hops.size());
        ASSERT_EQ(fetched.kind, FeedFetch::Kind::Fresh) << fetched.error.toStdString();
        EXPECT_EQ(fetched.document, kFeed);
        EXPECT_EQ(fetched.movedTo, c.movedTo.isEmpty() ? QString() : server.url(c.movedTo));
    }
}

TEST_F(FeedFetchTest, BrokenRedirectsAndServersAreSaid) {
    // Loops of permanent and of temporary redirects, a redirect to a non-web scheme, a stall after
    // 10 bytes, and a server that never answers. The expected texts mean loop, http or https, and
    // no response for a long time.
    server.put("/loop-a", redirect(301, "/loop-b"));
    server.put("/loop-b", redirect(301, "/loop-a"));
    server.put("/self", redirect(302, "/self"));
    server.put("/elsewhere", redirect(301, "ftp://127.0.0.1/feed.xml"));
    test::Resource stalls = feedResource();
    stalls.stallAfter = 10;
    server.put("/stalls", stalls);
    test::Resource silent = feedResource();
    silent.gated = true; // answers nothing at all
    server.put("/silent", silent);
    // A 300 ms idle limit and one attempt keep each failure quick and unretried.
    policy.idleTimeoutMs = 300;
    policy.retry.attempts = 1;
    const std::pair<QByteArray, QString> cases[] = {
        {"/loop-a", "循环"},
        {"/self", "循环"},
        {"/elsewhere", "http 或 https"},
        {"/missing", "404"},
        {"/stalls", "长时间没有响应"},
        {"/silent", "长时间没有响应"},
    };
    for (const auto& [path, said] : cases) {
        const FeedFetch fetched = fetch(path);
        EXPECT_EQ(fetched.kind, FeedFetch::Kind::Failed) << path.toStdString();
        EXPECT_TRUE(fetched.error.contains(said))
            << path.toStdString() << ": " << fetched.error.toStdString();
        // No failed fetch may report a move, not even /loop-a, whose hops are all permanent.
        EXPECT_TRUE(fetched.movedTo.isEmpty());
    }
    server.openGate();
}

TEST_F(FeedFetchTest, AServerErrorIsTriedAgainLaterEachTimeAndANotFoundIsNot) {
    test::Resource r = feedResource();
    r.failTimes = 2;
    r.failStatus = 503;
    server.put("/busy.xml", r);
    // Three attempts with a first delay of 5000 ms, and the delay doubles each time. Two 503s
    // followed by success give waits of 5000 and 10000 and three requests.
    policy.retry = RetryPolicy{3, 5000};
    const FeedFetch fetched = fetch("/busy.xml");
    EXPECT_EQ(fetched.kind, FeedFetch::Kind::Fresh) << fetched.error.toStdString();
    EXPECT_EQ(server.requestsFor("/busy.xml").size(), 3);
    EXPECT_EQ(delays.waits, (QList<int>{5000, 10000}));

    delays.waits.clear();
    // Five failures outlast three attempts, so the last 503 is the one reported.
    r.failTimes = 5;
    server.put("/down.xml", r);
    const FeedFetch down = fetch("/down.xml");
    EXPECT_EQ(down.kind, FeedFetch::Kind::Failed);
    EXPECT_TRUE(down.error.contains("503")) << down.error.toStdString();
    EXPECT_EQ(server.requestsFor("/down.xml").size(), 3);

    delays.waits.clear();
    // A 404 is final: one request and no wait.
    const FeedFetch missing = fetch("/missing.xml");
    EXPECT_EQ(missing.kind, FeedFetch::Kind::Failed);
    EXPECT_EQ(server.requestsFor("/missing.xml").size(), 1);
    EXPECT_TRUE(delays.waits.isEmpty());
}

TEST_F(FeedFetchTest, AFeedLargerThanAllowedIsRefused) {
    test::Resource r = feedResource();
    // A 300 KiB body against a 100 KiB limit; the error must say the feed is too large.
    r.body = QByteArray(300 * 1024, 'x');
    server.put("/huge.xml", r);
    policy.maxBytes = 100 * 1024;
    const FeedFetch fetched = fetch("/huge.xml");
    EXPECT_EQ(fetched.kind, FeedFetch::Kind::Failed);
    EXPECT_TRUE(fetched.error.contains("过大")) << fetched.error.toStdString();
}
