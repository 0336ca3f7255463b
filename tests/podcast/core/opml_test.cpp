// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/opml.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(OpmlTest, ReadsTheFeedsOfNestedOutlines) {
    const QByteArray opml = R"opml(<?xml version="1.0" encoding="UTF-8"?>
<opml version="1.1">
 <head><title>My podcasts</title></head>
 <body>
  <outline text="English">
   <outline type="rss" text="Six Minute English" xmlUrl="https://example.org/six.xml"/>
   <outline text="Inner">
    <outline type="rss" title="Slow News" text="ignored" xmlUrl="http://example.org/slow.xml"/>
   </outline>
  </outline>
  <outline type="rss" text="Twice" xmlUrl="https://example.org/six.xml"/>
  <outline type="rss" text="Local" xmlUrl="file:///home/user/feed.xml"/>
  <outline type="rss" text="Script" xmlUrl="javascript:alert(1)"/>
  <outline type="link" text="Just a link" url="https://example.org/"/>
 </body>
</opml>)opml";
    const OpmlReading reading = readOpml(opml);
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    // Slow News carries both title and text, and the expected list shows that title is taken over
    // text.
    EXPECT_EQ(reading.feeds, (QList<OpmlFeed>{{"Six Minute English", "https://example.org/six.xml"},
                                              {"Slow News", "http://example.org/slow.xml"}}));
    EXPECT_EQ(reading.refused, 2);
}

// Titles with XML special characters, quotes and non-Latin text, and an address whose query holds
// &, must come back unchanged and in the same order after writeOpml escapes them and readOpml
// reads them back.
TEST(OpmlTest, AWrittenListReadsBackTheSame) {
    const QList<OpmlFeed> feeds{{"A & B <news>", "https://example.org/a.xml?x=1&y=2"},
                                {"中文播客 \"quoted\"", "http://example.org/b.xml"}};
    const QByteArray written = writeOpml(feeds, "Quillora");
    EXPECT_TRUE(written.contains("<opml version=\"2.0\">"));
    const OpmlReading reading = readOpml(written);
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    EXPECT_EQ(reading.feeds, feeds);
}

// Each document is paired with a fragment its error must contain, and every failure also leaves
// feeds empty, so a broken file never yields a partial list. The first case declares an external
// entity, which must be refused, not expanded. The second is left unclosed. The third is
// well-formed XML whose root is not opml.
TEST(OpmlTest, EntitiesAndBrokenFilesAreRefused) {
    const std::pair<QByteArray, QString> cases[] = {
        {"<!DOCTYPE opml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><opml><body>"
         "<outline xmlUrl=\"https://e.org/&x;\"/></body></opml>",
         "实体"},
        {"<opml><body><outline xmlUrl=\"https://e.org/a\"></body>", "格式有误"},
        {"<rss version=\"2.0\"/>", "不是 OPML"},
    };
    for (const auto& [document, said] : cases) {
        const OpmlReading reading = readOpml(document);
        EXPECT_TRUE(reading.feeds.isEmpty());
        EXPECT_TRUE(reading.error.contains(said)) << reading.error.toStdString();
    }
}
