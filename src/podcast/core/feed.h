// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillora {

// A transcript the feed names for an episode: its address, its MIME type and its language.
struct TranscriptLink {
    QString url;
    QString type;
    QString language;

    bool operator==(const TranscriptLink&) const = default;
};

// One episode as the feed describes it. Addresses are absolute; one that is not http or https is
// left empty and named in the episode's refusal.
struct FeedEpisode {
    // The feed's own identity of the episode: its guid or id, else its enclosure's address.
    QString key;
    QString title;
    QString description; // plain text
    QDateTime published;
    QString enclosureUrl;
    QString enclosureType;
    qint64 enclosureLength = 0; // 0 when the feed does not say
    int durationSeconds = 0;    // 0 when the feed does not say
    QList<TranscriptLink> transcripts;
    QString chaptersUrl;
    // Why an address of the episode was refused, in words for the listener; empty when none was.
    QString refusal;
};

// A podcast feed, RSS 2.0 or Atom, with the episodes newest first.
struct Feed {
    QString title;
    QString author;
    QString description; // plain text
    QString link;
    QString artworkUrl;
    QList<FeedEpisode> episodes;
};

} // namespace quillora
