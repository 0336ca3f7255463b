// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/support/feed_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamWriter>

namespace quillora::test {

// Writes a channel with a fixed link and description, then one item per episode in list order.
// Artwork and transcript elements are added only when their addresses are set.
QByteArray rssDocument(const FixtureFeed& feed) {
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.writeStartDocument();
    // The two namespaces are declared before the rss element, so the prefixed author, image,
    // duration and transcript elements below can use their prefixes.
    xml.writeNamespace(QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd"),
                       QStringLiteral("itunes"));
    xml.writeNamespace(QStringLiteral("https://podcastindex.org/namespace/1.0"),
                       QStringLiteral("podcast"));
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), feed.title);
    xml.writeTextElement(QStringLiteral("link"), QStringLiteral("https://example.org/"));
    xml.writeTextElement(QStringLiteral("description"), QStringLiteral("English for learners."));
    xml.writeTextElement(QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd"),
                         QStringLiteral("author"), feed.author);
    if (!feed.artworkUrl.isEmpty()) {
        xml.writeStartElement(QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd"),
                              QStringLiteral("image"));
        xml.writeAttribute(QStringLiteral("href"), feed.artworkUrl);
        xml.writeEndElement();
    }
    for (const FixtureEpisode& e : feed.episodes) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeTextElement(QStringLiteral("title"), e.title);
        xml.writeTextElement(QStringLiteral("guid"), e.guid);
        // Dates are turned to UTC and given a literal GMT suffix, so the text does not depend on
        // the zone of the QDateTime the test gave.
        xml.writeTextElement(QStringLiteral("pubDate"),
                             e.published.toTimeZone(QTimeZone::utc())
                                 .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")));
        xml.writeTextElement(QStringLiteral("description"), e.description);
        xml.writeStartElement(QStringLiteral("enclosure"));
        xml.writeAttribute(QStringLiteral("url"), e.enclosureUrl);
        xml.writeAttribute(QStringLiteral("type"), e.enclosureType);
        xml.writeAttribute(QStringLiteral("length"), QString::number(e.length));
        xml.writeEndElement();
        // Every item claims the same six minutes twelve seconds (372 s), whatever its enclosure
        // really holds.
        xml.writeTextElement(QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd"),
                             QStringLiteral("duration"), QStringLiteral("00:06:12"));
        if (!e.transcriptUrl.isEmpty()) {
            xml.writeStartElement(QStringLiteral("https://podcastindex.org/namespace/1.0"),
                                  QStringLiteral("transcript"));
            xml.writeAttribute(QStringLiteral("url"), e.transcriptUrl);
            xml.writeAttribute(QStringLiteral("type"), e.transcriptType);
            xml.writeAttribute(QStringLiteral("language"), QStringLiteral("en"));
            xml.writeEndElement();
        }
        // This closes the item; the two closes after the loop end the channel and the rss element.
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

// Episode i is published i days before the last day, so index 0 is the newest. Titles count down,
// so with count 3 they read Lesson 3, 2, 1 in list order. Each length is 1000000 plus i, so every
// enclosure claims a different size.
FixtureFeed manyEpisodes(int count, const QString& server) {
    FixtureFeed feed;
    const QDateTime last(QDate(2024, 6, 30), QTime(6, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        FixtureEpisode e;
        e.guid = QStringLiteral("episode-%1").arg(i);
        e.title = QStringLiteral("Lesson %1: words in the news").arg(count - i);
        e.published = last.addDays(-i);
        e.enclosureUrl = server + QStringLiteral("/audio/%1.mp3").arg(i);
        e.length = 1000000 + i;
        e.transcriptUrl = server + QStringLiteral("/text/%1.vtt").arg(i);
        feed.episodes << e;
    }
    return feed;
}

// Asks sox to synthesise a mono 22050 Hz sine tone into a temporary folder and returns its bytes.
// The folder and file are removed when the function returns.
QByteArray soxMp3(int seconds, int frequency) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.mp3"));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
               QStringLiteral("-c"), QStringLiteral("1"), path, QStringLiteral("synth"),
               QString::number(seconds), QStringLiteral("sine"), QString::number(frequency)});
    // A sox that cannot start, runs past 60 seconds or exits nonzero gives an empty array, and so
    // does an output file that cannot be opened.
    if (!sox.waitForFinished(60000) || sox.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two cues placed back to back, the second starting where the first ends, with a blank line after
// the header and between cues.
QByteArray vttTranscript() {
    return "WEBVTT\n\n"
           "00:00:00.000 --> 00:00:01.500\nGood morning, and welcome.\n\n"
           "00:00:01.500 --> 00:00:03.000\nToday we learn three new words.\n";
}

} // namespace quillora::test
