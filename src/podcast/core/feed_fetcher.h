// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/http_get.h"

#include <QString>

namespace quillora {

// What the store knows of a feed's last answer, so that an unchanged feed is not sent again.
struct FeedRequest {
    QString url;
    QString etag;
    QString lastModified;
};

struct FeedFetch {
    enum class Kind { Fresh, NotModified, Failed };
    Kind kind = Kind::Failed;
    QByteArray document;
    QString etag;
    QString lastModified;
    // Where the feed moved for good (permanent redirects only); empty when it did not move.
    QString movedTo;
    QString error; // for the listener, when Failed
};

struct FeedFetchPolicy {
    int idleTimeoutMs = 30000;
    RetryPolicy retry;
    QByteArray userAgent;
    // A larger document is refused rather than read into memory.
    qint64 maxBytes = qint64(64) << 20;
};

// Fetches a feed with a conditional GET (the last answer's ETag and Last-Modified), compressed
// when the server can, following redirects, again after a lost connection or a server error.
void fetchFeed(QNetworkAccessManager& network, Delays& delays, const FeedFetchPolicy& policy,
               const FeedRequest& request, QObject* context, std::function<void(FeedFetch)> done);

} // namespace quillora
