// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillora {

struct OpmlFeed {
    QString title;
    QString url;

    bool operator==(const OpmlFeed&) const = default;
};

struct OpmlReading {
    QList<OpmlFeed> feeds;
    // Outlines whose address is not http or https, left out.
    int refused = 0;
    QString error; // for the listener; empty when the file was read
};

// The feeds of an OPML subscription list, outlines within outlines included. A document type
// that declares entities is refused; nothing outside the file is fetched.
OpmlReading readOpml(const QByteArray& document);
// An OPML 2.0 subscription list of the feeds.
QByteArray writeOpml(const QList<OpmlFeed>& feeds, const QString& title);

} // namespace quillora
