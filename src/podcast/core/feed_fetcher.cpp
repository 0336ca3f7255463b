// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/feed_fetcher.h"

namespace quillora {

void fetchFeed(QNetworkAccessManager& network, Delays& delays, const FeedFetchPolicy& policy,
               const FeedRequest& request, QObject* context, std::function<void(FeedFetch)> done) {
    HttpSetup setup{QUrl(request.url), {}, policy.idleTimeoutMs, 10, policy.userAgent};
    // Qt asks for gzip by itself and unpacks what comes, as long as the request does not name
    // an encoding of its own.
    if (!request.etag.isEmpty())
        setup.headers.append({"If-None-Match", request.etag.toUtf8()});
    if (!request.lastModified.isEmpty())
        setup.headers.append({"If-Modified-Since", request.lastModified.toUtf8()});
    const QString address = request.url;
    fetchBody(network, delays, std::move(setup), policy.maxBytes, policy.retry, context,
              [address, request, done = std::move(done)](BodyFetch body) {
                  FeedFetch fetch;
                  if (!body.end.ok()) {
                      fetch.error = body.end.error;
                      done(std::move(fetch));
                      return;
                  }
                  // Only an answer that came through says the feed has moved.
                  const QString moved = body.end.permanentUrl.toString(QUrl::FullyEncoded);
                  if (moved != QUrl(address).toString(QUrl::FullyEncoded))
                      fetch.movedTo = moved;
                  if (body.end.status == 304) {
                      fetch.kind = FeedFetch::Kind::NotModified;
                      fetch.etag = request.etag;
                      fetch.lastModified = request.lastModified;
                  } else {
                      fetch.kind = FeedFetch::Kind::Fresh;
                      fetch.document = std::move(body.body);
                      fetch.etag = QString::fromLatin1(body.etag);
                      fetch.lastModified = QString::fromLatin1(body.lastModified);
                  }
                  done(std::move(fetch));
              });
}

} // namespace quillora
