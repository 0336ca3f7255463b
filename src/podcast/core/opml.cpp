// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/opml.h"

#include "podcast/core/feed_text.h"
#include "podcast/core/safe_xml.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quillora {

// Outlines are reached by reading the document as a flat stream of start elements, so outlines
// nested at any depth are found without recursion. The opml name is checked once, on the root
// element that enterRootElement leaves the reader on.
OpmlReading readOpml(const QByteArray& document) {
    OpmlReading reading;
    QXmlStreamReader xml(document);
    if (!enterRootElement(xml, reading.error))
        return reading;
    if (xml.name() != QLatin1String("opml")) {
        reading.error = QStringLiteral("这不是 OPML 订阅列表");
        return reading;
    }
    // Holds the normalised addresses already taken, so a feed listed twice keeps only its first
    // outline's title.
    QSet<QString> seen;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            xml.name() != QLatin1String("outline"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString raw = attributes.value(QLatin1String("xmlUrl")).toString().trimmed();
        if (raw.isEmpty())
            continue; // a folder of outlines
        const QString url = webAddressOf(raw, QUrl());
        // An address that webAddressOf reduces to empty is counted in refused instead of setting
        // error, so one bad outline does not stop the rest from being read.
        if (url.isEmpty()) {
            ++reading.refused;
            continue;
        }
        if (seen.contains(url))
            continue;
        seen.insert(url);
        // title is preferred, and text is used only when title is blank; both blank gives a feed
        // with an empty title.
        QString title = attributes.value(QLatin1String("title")).toString().simplified();
        if (title.isEmpty())
            title = attributes.value(QLatin1String("text")).toString().simplified();
        reading.feeds << OpmlFeed{title, url};
    }
    // On a parse error the feeds read before it are dropped, so a list that was only partly read
    // is never returned as a success.
    if (xml.hasError()) {
        reading.feeds.clear();
        reading.error = xmlErrorText(xml);
    }
    return reading;
}

QByteArray writeOpml(const QList<OpmlFeed>& feeds, const QString& title) {
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeTextElement(QStringLiteral("title"), title);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    for (const OpmlFeed& feed : feeds) {
        xml.writeStartElement(QStringLiteral("outline"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rss"));
        // The same title goes into both text and title, so readOpml finds it whichever of the two
        // it reads.
        xml.writeAttribute(QStringLiteral("text"), feed.title);
        xml.writeAttribute(QStringLiteral("title"), feed.title);
        xml.writeAttribute(QStringLiteral("xmlUrl"), feed.url);
        xml.writeEndElement();
    }
    // Closes body, then opml; writeEndDocument would also close any element still open.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

} // namespace quillora
