// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quillora::test {

struct FixtureEpisode {
    QString guid;
    QString title;
    QDateTime published;
    QString enclosureUrl;
    QString enclosureType = QStringLiteral("audio/mpeg");
    qint64 length = 0;
    QString transcriptUrl; // a podcast:transcript when not empty
    QString transcriptType = QStringLiteral("text/vtt");
    QString description = QStringLiteral("<p>An episode for <b>learners</b>.</p>");
};

struct FixtureFeed {
    QString title = QStringLiteral("Learning English Daily");
    QString author = QStringLiteral("The Broadcaster");
    QString artworkUrl;
    QList<FixtureEpisode> episodes;
};

// An RSS 2.0 feed with the iTunes and Podcasting 2.0 namespaces.
QByteArray rssDocument(const FixtureFeed& feed);

// A feed of count episodes, one a day back from 2024-06-30, each with an enclosure and a
// transcript on the given server address.
FixtureFeed manyEpisodes(int count, const QString& server);

// A short MP3 file made by sox: a tone of the given seconds. Empty when sox could not make it.
QByteArray soxMp3(int seconds, int frequency);

// A WebVTT transcript of a few cues.
QByteArray vttTranscript();

} // namespace quillora::test
