// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/feed.h"

#include <QByteArray>
#include <QUrl>

namespace quillora {

// What reading a feed gave: the feed, or why it could not be read.
struct FeedReading {
    Feed feed;
    QString error; // for the listener; empty when the feed was read
    // Addresses of the feed itself (its artwork) that were refused, in words.
    QStringList refusals;

    bool ok() const { return error.isEmpty(); }
};

// Reads an RSS 2.0 or Atom feed with the iTunes and Podcasting 2.0 elements. Relative addresses
// are resolved against base. A document type that declares entities is refused before any is
// expanded, and nothing outside the document is ever fetched: no DTD, no external entity.
FeedReading readFeed(const QByteArray& document, const QUrl& base);

} // namespace quillora
