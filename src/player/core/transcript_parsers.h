// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/transcript.h"

#include <QStringView>
#include <optional>

namespace quillora {

// What a parser made of a text: a transcript, or why it found none (in words for the listener).
struct ParsedTranscript {
    Transcript transcript;
    QString problem;
};

// "01:02:03,450", "02:03.450", "2:03.4": a subtitle time in milliseconds. Hours are optional,
// the fraction takes "." or "," and one to three digits (more are cut); nothing when malformed.
std::optional<qint64> parseClockTime(QStringView text);

// Lyrics: [mm:ss.xx] tags (several on a line give the line at each time), [ti:], [ar:] and
// [offset:±ms] (positive shows the lines earlier); lines without a time are skipped, word tags
// <mm:ss.xx> stripped, and an empty timed line ends the line before it.
ParsedTranscript parseLrc(QStringView text);
// SubRip: numbered blocks "hh:mm:ss,mmm --> hh:mm:ss,mmm", the block's lines joined, simple tags
// and {\...} overrides stripped.
ParsedTranscript parseSrt(QStringView text);
// WebVTT: the header, cue ids, cue settings, NOTE, STYLE and REGION blocks skipped; <v Speaker>
// gives the cue's speaker; tags stripped and character references decoded.
ParsedTranscript parseVtt(QStringView text);
// A podcast's JSON transcript ({"segments": [{"startTime", "endTime", "body", "speaker"}]}, times
// in seconds). Adjacent segments of one speaker are joined into sentences, which end at a
// sentence's full stop, a change of speaker, a silence of 1.5 s, or once 20 s long.
ParsedTranscript parsePodcastJson(QStringView text);
// Untimed sentences of a plain text or of a web page's text.
ParsedTranscript parsePlainText(QStringView text);
ParsedTranscript parseHtml(QStringView html);

} // namespace quillora
