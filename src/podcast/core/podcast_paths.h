// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace quillora {

// The folder of the user's data folder that holds the downloaded episodes, one folder a feed.
inline const QString kPodcastFolderName = QStringLiteral("播客");
// What a download is called while it comes in; renamed to its own name once whole.
inline const QString kPartialSuffix = QStringLiteral(".part");

// Outside text (a feed's or an episode's title) made one safe part of a file name: no separators,
// no control or direction characters, no leading dots or blanks (so never "." or ".."), no
// trailing dots or blanks, characters other systems refuse replaced, at most maxBytes bytes of
// UTF-8, cut between characters. Never empty.
QString safeNamePart(const QString& text, int maxBytes);

// The folder of a feed's episodes, under the podcast folder.
QString feedFolderName(const QString& feedTitle);
// "<date> <title>": the name of an episode's files without their extension. The date is the
// episode's publication date in UTC, yyyy-MM-dd.
QString episodeBaseName(const QDateTime& published, const QString& title);

// The extension of an episode's sound, from its MIME type, else from its address; "mp3" when
// neither says.
QString soundExtension(const QString& mimeType, const QString& url);
// The extension a transcript is kept under so that the player finds it beside its episode:
// "vtt", "srt", "json", "html" or "txt"; empty for a transcript of another kind.
QString transcriptExtension(const QString& mimeType, const QString& url);

// The absolute path of a path relative to folder, or empty when it would leave the folder.
QString pathInside(const QString& folder, const QString& relative);

} // namespace quillora
