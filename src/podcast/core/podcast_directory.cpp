// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_directory.h"

#include "podcast/core/feed_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace quillora {

namespace {
// kResultLimit is sent as the limit query item. kLargestAnswer is 8 << 20 = 8,388,608 bytes, the
// most fetchBody accepts before the search fails.
constexpr int kResultLimit = 50;
constexpr qint64 kLargestAnswer = qint64(8) << 20;
} // namespace

PodcastDirectory::PodcastDirectory(QNetworkAccessManager& network, Delays& delays, QString address,
                                   QByteArray userAgent)
    : network_(network), delays_(delays), address_(std::move(address)),
      userAgent_(std::move(userAgent)) {}

void PodcastDirectory::search(const QString& words, QObject* context,
                              std::function<void(DirectorySearch)> done) {
    // With no address, done runs synchronously, before search returns, with an empty list and the
    // fixed off notice as its error.
    if (!enabled()) {
        done(DirectorySearch{{}, kPodcastDirectoryOff});
        return;
    }
    QUrl url(address_);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("media"), QStringLiteral("podcast"));
    query.addQueryItem(QStringLiteral("entity"), QStringLiteral("podcast"));
    query.addQueryItem(QStringLiteral("limit"), QString::number(kResultLimit));
    // Encoded in full: "&", "+" and "=" in the words stay words.
    query.addQueryItem(QStringLiteral("term"),
                       QString::fromLatin1(QUrl::toPercentEncoding(words.simplified())));
    url.setQuery(query);
    // In field order: the address, no extra headers, a 20-second idle limit, at most 5 redirects,
    // and the user agent.
    HttpSetup setup{url, {}, 20000, 5, userAgent_};
    // RetryPolicy{1, 0} makes one attempt and no retry, so a failed search is reported at once.
    // Per fetchBody, done is skipped if context is gone by then.
    fetchBody(
        network_, delays_, std::move(setup), kLargestAnswer, RetryPolicy{1, 0}, context,
        [done = std::move(done)](BodyFetch fetch) {
            // A transfer failure gives an empty list and the transfer's own error text after a
            // fixed prefix.
            if (!fetch.end.ok()) {
                done(DirectorySearch{{}, QStringLiteral("无法连接播客目录：") + fetch.end.error});
                return;
            }
            done(directoryPodcastsOf(fetch.body));
        });
}

// A parse error, or an answer without an array under "results", gives one error and no podcasts.
// object() of an unreadable document is empty, so the lookup before the check does no harm.
DirectorySearch directoryPodcastsOf(const QByteArray& answer) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    const QJsonValue results = document.object().value(QStringLiteral("results"));
    if (error.error != QJsonParseError::NoError || !results.isArray())
        return DirectorySearch{{}, QStringLiteral("播客目录的回答无法读取")};
    DirectorySearch search;
    for (const QJsonValue& item : results.toArray()) {
        // A non-object item becomes an empty object, whose empty feedUrl then gets it skipped
        // below.
        const QJsonObject entry = item.toObject();
        const QString feed =
            webAddressOf(entry.value(QStringLiteral("feedUrl")).toString(), QUrl());
        if (feed.isEmpty())
            continue;
        // artworkUrl100 is preferred and artworkUrl600 is used only when the former is missing.
        // Either still passes through webAddressOf and may end up empty.
        QString artwork = entry.value(QStringLiteral("artworkUrl100")).toString();
        if (artwork.isEmpty())
            artwork = entry.value(QStringLiteral("artworkUrl600")).toString();
        search.podcasts << DirectoryPodcast{
            entry.value(QStringLiteral("collectionName")).toString().simplified(),
            entry.value(QStringLiteral("artistName")).toString().simplified(),
            webAddressOf(artwork, QUrl()), feed};
    }
    return search;
}

} // namespace quillora
