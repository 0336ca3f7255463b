// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/transcript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillora {

enum class TranscriptFormat { Lrc, Srt, Vtt, PodcastJson, Html, PlainText, Unknown };

// Larger files are no transcript of a recording (an hour of subtitles is a few hundred KB).
inline constexpr qint64 kLargestTranscriptBytes = 5 * 1024 * 1024;

// A transcript read from a file, or the one line that says why it could not be:
// "无法读取字幕文件 <name>：<reason>".
struct LoadedTranscript {
    Transcript transcript;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// By the name's extension, in any case: .lrc, .srt, .vtt, .json, .html/.htm, .txt.
TranscriptFormat transcriptFormatForPath(const QString& path);
// By a podcast's transcript type: application/x-subrip, text/vtt, application/json, text/html,
// text/plain (parameters such as "; charset=utf-8" ignored).
TranscriptFormat transcriptFormatForMimeType(const QString& type);

// Reads a transcript's bytes (at most kLargestTranscriptBytes) in the given format; an unknown
// format is told from the text's start. name is the file named in a problem.
LoadedTranscript readTranscript(const QByteArray& bytes, TranscriptFormat format,
                                const QString& name);
// Reads the transcript file at path, its format by its extension.
LoadedTranscript loadTranscript(const QString& path);

// The extensions a recording's own transcript may have, the first found winning.
QStringList transcriptSuffixes();
// The transcript beside a recording: a file of the same base name ("lesson 3.mp3" ->
// "lesson 3.lrc") with one of transcriptSuffixes(), in that order, the extension in any case;
// empty when there is none.
QString findTranscriptFor(const QString& recordingPath);

} // namespace quillora
