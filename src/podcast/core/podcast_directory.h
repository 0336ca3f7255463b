// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/http_get.h"

#include <QList>
#include <QString>
#include <functional>

class QNetworkAccessManager;

namespace quillora {

class Delays;

struct DirectoryPodcast {
    QString title;
    QString author;
    QString artworkUrl; // empty when the directory gave none that is http or https
    QString feedUrl;
};

struct DirectorySearch {
    QList<DirectoryPodcast> podcasts;
    QString error; // for the listener; empty when the directory answered
};

// A podcast directory with a keyless search in the iTunes Search API's form: GET
// "<address>?media=podcast&entity=podcast&term=<words>" answers JSON whose "results" hold
// collectionName, artistName, artworkUrl100 and feedUrl. An empty address switches it off.
class PodcastDirectory {
public:
    PodcastDirectory(QNetworkAccessManager& network, Delays& delays, QString address,
                     QByteArray userAgent);

    bool enabled() const { return !address_.isEmpty(); }
    void search(const QString& words, QObject* context, std::function<void(DirectorySearch)> done);

private:
    QNetworkAccessManager& network_;
    Delays& delays_;
    QString address_;
    QByteArray userAgent_;
};

// The directory's answer, reduced to podcasts with an http or https feed.
DirectorySearch directoryPodcastsOf(const QByteArray& answer);

inline const QString kPodcastDirectoryOff = QStringLiteral("播客目录搜索已关闭");

} // namespace quillora
