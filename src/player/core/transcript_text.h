// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quillora {

// Character references (&amp; &lt; &gt; &quot; &apos; &nbsp; a few typographic ones, and numeric
// ones) made characters; a non-breaking space becomes a plain space, since the words are shown
// and compared, not laid out. Unknown references stay as they are.
QString decodeEntities(QStringView text);

// Markup removed from one line of a subtitle: tags that start with a letter or a slash (<i>, </b>,
// <font color="red">, <v Speaker>, <c.loud>) and timestamps (<00:01.20>), and {\...} overrides.
// A "<" that opens no tag ("a < b") stays.
QString stripInlineTags(QStringView line);

// The text of a web page: tags stripped, block elements and <br> end lines, scripts, styles and
// the head dropped, comments skipped, character references decoded, spaces collapsed; one line
// per paragraph, no empty lines.
QString htmlToText(QStringView html);

// The sentences of a text: split at . ! ? (and … 。 ！ ？) before a space or the end, and at every
// line break; not after titles and abbreviations (Mr., Dr., e.g., a.m. before a small letter),
// initials or inside numbers (3.5). Spaces collapsed; lines without a letter or digit dropped.
QStringList splitSentences(QStringView text);

// Whether text, which following continues (empty when nothing does), ends with a sentence: the
// same rule as splitSentences at the point where the two meet.
bool endsSentence(QStringView text, QStringView following);

} // namespace quillora
