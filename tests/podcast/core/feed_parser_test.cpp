// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/feed_parser.h"
#include "podcast/core/feed_text.h"
#include "podcast/support/feed_fixtures.h"
#include "podcast/support/podcast_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The base has a path, so relative links show both kinds of resolution: /art/cover.jpg goes to the
// host root, and media/ep2.mp3 goes under /learning/.
const QUrl kBase(QStringLiteral("https://feeds.example.org/learning/feed.xml"));

// Builds expected times in UTC, so zone offsets in feeds are checked by the instant they convert
// to.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

} // namespace

TEST(FeedParserTest, ReadsAnRssFeedWithTheItunesAndPodcastingElements) {
    // The older item lacks guid, pubDate and description, which tests the fallbacks: dc:date for
    // the date, content:encoded for the text, and the enclosure address as the key. The unknown
    // element must be skipped along with its children.
    const QByteArray rss = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"
     xmlns:podcast="https://podcastindex.org/namespace/1.0"
     xmlns:content="http://purl.org/rss/1.0/modules/content/"
     xmlns:dc="http://purl.org/dc/elements/1.1/">
 <channel>
  <title>  Six Minute   English </title>
  <link>https://example.org/six</link>
  <description><![CDATA[<p>Learn <b>English</b> &amp; more.</p><img src="https://tracker.example/x.gif">]]></description>
  <itunes:author>The Broadcaster</itunes:author>
  <itunes:image href="/art/cover.jpg"/>
  <item>
   <title>Older: no guid</title>
   <dc:date>2024-05-01T08:00:00Z</dc:date>
   <content:encoded><![CDATA[<p>From content</p>]]></content:encoded>
   <enclosure url="https://cdn.example.org/older.m4a" type="audio/x-m4a" length="2048"/>
   <itunes:duration>372</itunes:duration>
  </item>
  <item>
   <title>Newer &amp; better</title>
   <guid isPermaLink="false">ep-2</guid>
   <pubDate>Tue, 07 May 2024 06:30:00 +0100</pubDate>
   <description>Words &lt;b&gt;today&lt;/b&gt;</description>
   <enclosure url="media/ep2.mp3" type="audio/mpeg" length="123456"/>
   <itunes:duration>1:02:03</itunes:duration>
   <podcast:transcript url="https://example.org/ep2.vtt" type="text/vtt" language="en"/>
   <podcast:transcript url="https://example.org/ep2.srt" type="application/x-subrip"/>
   <podcast:chapters url="https://example.org/ep2.json" type="application/json+chapters"/>
   <unknown><nested>skipped</nested></unknown>
  </item>
 </channel>
</rss>)";
    const FeedReading reading = readFeed(rss, kBase);
    ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
    const Feed& feed = reading.feed;
    // Leading, trailing and inner runs of whitespace in the title collapse to single spaces or
    // vanish.
    EXPECT_EQ(feed.title, "Six Minute English");
    EXPECT_EQ(feed.author, "The Broadcaster");
    // The CDATA HTML becomes plain text: tags dropped, &amp; decoded, and the tracker image gone.
    EXPECT_EQ(feed.description, "Learn English & more.");
    EXPECT_EQ(feed.link, "https://example.org/six");
    EXPECT_EQ(feed.artworkUrl, "https://feeds.example.org/art/cover.jpg");
    ASSERT_EQ(feed.episodes.size(), 2);

    // Newest first, whatever the feed's order.
    const FeedEpisode& newer = feed.episodes[0];
    EXPECT_EQ(newer.key, "ep-2");
    EXPECT_EQ(newer.title, "Newer & better");
    EXPECT_EQ(newer.description, "Words today");
    // 06:30 at +0100 is 05:30 UTC.
    EXPECT_EQ(newer.published, utc(2024, 5, 7, 5, 30));
    EXPECT_EQ(newer.enclosureUrl, "https://feeds.example.org/learning/media/ep2.mp3");
    EXPECT_EQ(newer.enclosureType, "audio/mpeg");
    EXPECT_EQ(newer.enclosureLength, 123456);
    // 1:02:03 is 3600 + 120 + 3 = 3723 seconds.
    EXPECT_EQ(newer.durationSeconds, 3723);
    // Both transcripts are kept in feed order; the second has no language attribute, so its
    // language comes back empty.
    EXPECT_EQ(newer.transcripts,
              (QList<TranscriptLink>{{"https://example.org/ep2.vtt", "text/vtt", "en"},
                                     {"https://example.org/ep2.srt", "application/x-subrip", ""}}));
    EXPECT_EQ(newer.chaptersUrl, "https://example.org/ep2.json");
    EXPECT_TRUE(newer.refusal.isEmpty());

    const FeedEpisode& older = feed.episodes[1];
    // With no guid, the key falls back to the enclosure address.
    EXPECT_EQ(older.key, "https://cdn.example.org/older.m4a");
    EXPECT_EQ(older.description, "From content");
    EXPECT_EQ(older.published, utc(2024, 5, 1, 8, 0));
    EXPECT_EQ(older.durationSeconds, 372);
}

TEST(FeedParserTest, ReadsAnAtomFeed) {
    const QByteArray atom = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:podcast="https://podcastindex.org/namespace/1.0">
 <title>News in Slow English</title>
 <subtitle>Slowly read news</subtitle>
 <author><name>Slow Reader</name></author>
 <link rel="self" href="https://example.org/atom.xml"/>
 <link rel="alternate" href="https://example.org/"/>
 <logo>https://example.org/logo.png</logo>
 <entry>
  <id>tag:example.org,2024:1</id>
  <title type="html">Monday &lt;em&gt;news&lt;/em&gt;</title>
  <updated>2024-06-03T10:00:00+02:00</updated>
  <summary>Monday's news, slowly.</summary>
  <link rel="alternate" href="https://example.org/1"/>
  <link rel="enclosure" href="https://example.org/1.ogg" type="audio/ogg" length="999"/>
  <podcast:transcript url="https://example.org/1.txt" type="text/plain"/>
 </entry>
</feed>)";
    const FeedReading reading = readFeed(atom, kBase);
    ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
    EXPECT_EQ(reading.feed.title, "News in Slow English");
    EXPECT_EQ(reading.feed.description, "Slowly read news");
    EXPECT_EQ(reading.feed.author, "Slow Reader");
    // Of the two links, the feed's link is the alternate one, not the self one.
    EXPECT_EQ(reading.feed.link, "https://example.org/");
    EXPECT_EQ(reading.feed.artworkUrl, "https://example.org/logo.png");
    ASSERT_EQ(reading.feed.episodes.size(), 1);
    const FeedEpisode& e = reading.feed.episodes[0];
    EXPECT_EQ(e.key, "tag:example.org,2024:1");
    // A title of type html is turned into plain text, so the escaped em tags vanish.
    EXPECT_EQ(e.title, "Monday news");
    // 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ(e.published, utc(2024, 6, 3, 8, 0));
    EXPECT_EQ(e.enclosureUrl, "https://example.org/1.ogg");
    EXPECT_EQ(e.enclosureLength, 999);
    ASSERT_EQ(e.transcripts.size(), 1);
    EXPECT_EQ(e.transcripts[0].type, "text/plain");
}

TEST(FeedParserTest, RefusesAddressesThatAreNotHttpOrHttpsAndSaysSo) {
    struct Case {
        QString enclosure;
        bool refused;
    };
    // The same address is used for the artwork, the enclosure and the transcript. A refused
    // address must be dropped in all three places, and the refusal must say it is not http or
    // https.
    const Case cases[] = {
        {"ftp://example.org/a.mp3", true},    {"file:///etc/passwd", true},
        {"javascript:alert(1)", true},        {"data:audio/mpeg;base64,AAAA", true},
        {"//cdn.example.org/a.mp3", false}, // takes the feed's scheme
        {"HTTPS://EXAMPLE.ORG/A.MP3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enclosure.toStdString());
        const QByteArray rss =
            QStringLiteral(
                "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/"
                "podcast-1.0.dtd\" xmlns:podcast=\"https://podcastindex.org/namespace/"
                "1.0\"><channel><title>T</title><itunes:image href=\"%1\"/><item>"
                "<guid>g</guid><title>E</title><enclosure url=\"%1\" type=\"audio/mpeg\"/>"
                "<podcast:transcript url=\"%1\" type=\"text/vtt\"/></item></channel></rss>")
                .arg(c.enclosure.toHtmlEscaped())
                .toUtf8();
        const FeedReading reading = readFeed(rss, kBase);
        ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
        // value(0) gives a default episode if the item was dropped, so the checks fail instead of
        // reading out of range.
        const FeedEpisode& e = reading.feed.episodes.value(0);
        EXPECT_EQ(e.enclosureUrl.isEmpty(), c.refused);
        EXPECT_EQ(e.transcripts.isEmpty(), c.refused);
        EXPECT_EQ(reading.feed.artworkUrl.isEmpty(), c.refused);
        EXPECT_EQ(e.refusal.contains("不是 http 或 https"), c.refused) << e.refusal.toStdString();
        // The three refused uses of the address give only one entry in reading.refusals.
        EXPECT_EQ(reading.refusals.size(), c.refused ? 1 : 0);
    }
}

TEST(FeedParserTest, RefusesEntitiesAndFetchesNothingOutsideTheDocument) {
    // The server and the secret file are traps. If any entity were resolved, a request would reach
    // the server or the secret text would reach the title.
    test::PodcastServer server;
    QTemporaryDir folder;
    const QString secret = folder.filePath("secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the machine's secret");
    file.close();

    // Ten levels of ten: 10^10 characters if it were expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        laughs += "<!ENTITY l" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&l" + QByteArray::number(level - 1) + ';';
        laughs += "\">";
    }
    // The title refers to the top entity, so expanding it would mean expanding every level below
    // it.
    laughs += "]><rss version=\"2.0\"><channel><title>&l10;</title></channel></rss>";
    const QByteArray fileEntity =
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() +
        "\">]><rss version=\"2.0\"><channel><title>&x;</title></channel></rss>";
    const QByteArray webEntity =
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"" +
        server.url("/entity").toUtf8() +
        "\">]><rss version=\"2.0\"><channel><title>&x;</title></channel></rss>";
    const QByteArray parameterEntity =
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY % p SYSTEM \"" +
        server.url("/parameter").toUtf8() + "\"> %p;]><rss version=\"2.0\"><channel/></rss>";
    // All four documents declare entities inline. Each is rejected as a whole, with an error that
    // mentions entities.
    for (const QByteArray& document : {laughs, fileEntity, webEntity, parameterEntity}) {
        const FeedReading reading = readFeed(document, kBase);
        EXPECT_FALSE(reading.ok());
        EXPECT_TRUE(reading.error.contains("实体")) << reading.error.toStdString();
        EXPECT_FALSE(reading.feed.title.contains("secret"));
    }

    // A document type that only names an outside DTD, as old RSS 0.91 feeds do, is read; the
    // DTD is not fetched and its entities stay unexpanded.
    const QByteArray outsideDtd =
        "<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS "
        "0.91//EN\" \"" +
        server.url("/rss-0.91.dtd").toUtf8() +
        "\"><rss version=\"0.91\"><channel><title>Old &amp; fine&nbsp;</title>"
        "<item><title>One</title><enclosure url=\"https://example.org/1.mp3\"/></item>"
        "</channel></rss>";
    // The &nbsp; here is undeclared, yet it is tolerated because the document names an outside
    // DTD, and it adds nothing to the title. The malformed-document test shows the same reference
    // is an error without a DTD.
    const FeedReading old = readFeed(outsideDtd, kBase);
    ASSERT_TRUE(old.ok()) << old.error.toStdString();
    EXPECT_EQ(old.feed.title, "Old & fine");
    EXPECT_EQ(old.feed.episodes.size(), 1);

    // No request at all arrived: neither the entities nor the outside DTD were fetched.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(FeedParserTest, AMalformedDocumentIsSaidWithItsLine) {
    struct Case {
        QByteArray document;
        QString said;
    };
    const Case cases[] = {
        {"<rss version=\"2.0\">\n<channel>\n<title>Cut off</title>\n<item><title>x</tit",
         "第 4 行"},
        {"<rss version=\"2.0\"><channel><title>A &nbsp; B</title></channel></rss>", "第 1 行"},
        {"<html><body>Not a feed</body></html>", "不是播客订阅源"},
        {"", "格式有误"},
        {"{\"json\": true}", "格式有误"},
    };
    for (const Case& c : cases) {
        const FeedReading reading = readFeed(c.document, kBase);
        EXPECT_FALSE(reading.ok()) << c.document.toStdString();
        EXPECT_TRUE(reading.error.contains(c.said))
            << c.document.toStdString() << " -> " << reading.error.toStdString();
    }
}

TEST(FeedParserTest, ReadsAFeedOfTenThousandItems) {
    const QByteArray document =
        test::rssDocument(test::manyEpisodes(10000, QStringLiteral("https://example.org")));
    const FeedReading reading = readFeed(document, kBase);
    ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
    ASSERT_EQ(reading.feed.episodes.size(), 10000);
    EXPECT_EQ(reading.feed.episodes.first().key, "episode-0");
    EXPECT_EQ(reading.feed.episodes.last().key, "episode-9999");
    EXPECT_EQ(reading.feed.episodes[5000].transcripts.value(0).url,
              "https://example.org/text/5000.vtt");
    EXPECT_GT(reading.feed.episodes[0].published, reading.feed.episodes[1].published);
}

TEST(FeedTextTest, ReadsTheDatesFeedsWrite) {
    struct Case {
        QString text;
        QDateTime expected;
    };
    // Offsets are applied to reach UTC: 04:00 at +0800 is 20:00 the day before. EST counts as -5
    // and PDT as -7, the two-digit year 02 is read as 2002, and a time with no zone is read as
    // UTC. An impossible date such as 31 February, free words and empty text all give an invalid
    // QDateTime.
    const Case cases[] = {
        {"Tue, 10 Jun 2003 04:00:00 GMT", utc(2003, 6, 10, 4, 0)},
        {"Tue, 10 Jun 2003 04:00:00 +0800", utc(2003, 6, 9, 20, 0)},
        {"10 Jun 2003 04:00 EST", utc(2003, 6, 10, 9, 0)},
        {"Wed, 02 Oct 02 13:00:00 PDT", utc(2002, 10, 2, 20, 0)},
        {"Mon, 6 May 2024 23:59:59 -04:00", utc(2024, 5, 7, 3, 59, 59)},
        {"Thursday, 1 February 2024 10:00:00 UT", utc(2024, 2, 1, 10, 0)},
        {"2003-12-13T18:30:02Z", utc(2003, 12, 13, 18, 30, 2)},
        {"2003-12-13T18:30:02.25+01:00", utc(2003, 12, 13, 17, 30, 2).addMSecs(250)},
        {"2003-12-13T18:30:02", utc(2003, 12, 13, 18, 30, 2)},
        {"yesterday", QDateTime()},
        {"31 Feb 2024 10:00:00 GMT", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feedDate(c.text), c.expected) << c.text.toStdString();
}

TEST(FeedTextTest, ReadsTheLengthsFeedsWrite) {
    // Accepted forms are plain seconds, mm:ss and h:mm:ss, so 06:12 is 6×60 + 12 = 372. Spaces are
    // trimmed and fractions dropped, so 90.7 is 90. Empty, non-numeric, negative and four-part
    // texts give 0.
    const std::pair<QString, int> cases[] = {
        {"372", 372}, {"06:12", 372}, {"1:02:03", 3723}, {" 90.7 ", 90},
        {"", 0},      {"abc", 0},     {"-5", 0},         {"1:2:3:4", 0},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(durationSecondsOf(text), seconds) << text.toStdString();
}

TEST(FeedTextTest, DescriptionsBecomePlainTextWithoutAnythingRemote) {
    // Paragraphs become blank lines and br becomes a line break. Images, scripts, styles and
    // comments vanish with their content. Known entities are decoded and a trailing no-break space
    // is trimmed, while runs of blank lines shrink to one. Invalid numeric references and unknown
    // named ones stay as written. The right-to-left override character is removed, a link keeps
    // only its text, and an unclosed tag is dropped.
    const std::pair<QString, QString> cases[] = {
        {"<p>One</p><p>Two<br/>Three</p>", "One\n\nTwo\nThree"},
        {"Text <img src=\"https://tracker.example/p.gif\" onerror=\"x()\"> after", "Text after"},
        {"<script>alert('x')</script>Safe<style>p{}</style>", "Safe"},
        {"<!-- hidden -->&lt;b&gt; is shown &amp; &#39;kept&#x27; &nbsp;", "<b> is shown & 'kept'"},
        {"Plain text\nwith lines\n\n\n\nand a gap", "Plain text\nwith lines\n\nand a gap"},
        {"Bad &#0; &#xD800; &unknown; refs", "Bad &#0; &#xD800; &unknown; refs"},
        {"Direction\u202Eoverride", "Directionoverride"},
        {"<a href=\"javascript:x()\">link text</a> stays", "link text stays"},
        {"Broken <b tag", "Broken"},
    };
    for (const auto& [html, text] : cases)
        EXPECT_EQ(plainTextOf(html), text) << html.toStdString();
}
