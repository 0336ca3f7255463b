// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/transcript_file.h"

#include "player/core/text_decoding.h"
#include "player/core/transcript_parsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillora {

namespace {

// An empty transcript with the reason in the one-line form LoadedTranscript describes, the file's
// name first.
LoadedTranscript failed(const QString& name, const QString& reason) {
    return {{}, QStringLiteral("无法读取字幕文件 %1：%2").arg(name, reason)};
}

// What a text without a known format looks like at its start.
TranscriptFormat sniffedFormat(const QString& text) {
    // Only the first 2000 characters count, leading white space dropped; the checks run in this
    // order, so a page starting with '<' is HTML even with "-->" in a comment, and a '[' start is
    // lyrics only when no arrow is near.
    const QStringView start = QStringView(text).left(2000).trimmed();
    if (start.startsWith(QLatin1StringView("WEBVTT")))
        return TranscriptFormat::Vtt;
    if (start.startsWith(u'{'))
        return TranscriptFormat::PodcastJson;
    if (start.startsWith(u'<'))
        return TranscriptFormat::Html;
    if (start.contains(QLatin1StringView("-->")))
        return TranscriptFormat::Srt;
    if (start.startsWith(u'['))
        return TranscriptFormat::Lrc;
    return TranscriptFormat::PlainText;
}

ParsedTranscript parse(const QString& text, TranscriptFormat format) {
    // Each known format goes to its parser; Unknown breaks out to be sniffed.
    switch (format) {
    case TranscriptFormat::Lrc:
        return parseLrc(text);
    case TranscriptFormat::Srt:
        return parseSrt(text);
    case TranscriptFormat::Vtt:
        return parseVtt(text);
    case TranscriptFormat::PodcastJson:
        return parsePodcastJson(text);
    case TranscriptFormat::Html:
        return parseHtml(text);
    case TranscriptFormat::PlainText:
        return parsePlainText(text);
    case TranscriptFormat::Unknown:
        break;
    }
    // sniffedFormat never gives Unknown, so this calls itself at most once.
    return parse(text, sniffedFormat(text));
}

const QString kTooLarge = QStringLiteral("文件超过 5 MB，不像字幕");

} // namespace

TranscriptFormat transcriptFormatForPath(const QString& path) {
    // Only the part after the last dot, lowered: "Lesson.SRT" gives Srt and "notes.tar.txt" gives
    // PlainText.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1StringView("lrc"))
        return TranscriptFormat::Lrc;
    if (suffix == QLatin1StringView("srt"))
        return TranscriptFormat::Srt;
    if (suffix == QLatin1StringView("vtt"))
        return TranscriptFormat::Vtt;
    if (suffix == QLatin1StringView("json"))
        return TranscriptFormat::PodcastJson;
    if (suffix == QLatin1StringView("html") || suffix == QLatin1StringView("htm"))
        return TranscriptFormat::Html;
    if (suffix == QLatin1StringView("txt"))
        return TranscriptFormat::PlainText;
    return TranscriptFormat::Unknown;
}

TranscriptFormat transcriptFormatForMimeType(const QString& type) {
    // The type before any parameter, trimmed and lowered: "Text/VTT; charset=utf-8" becomes
    // "text/vtt".
    const QString bare = type.section(u';', 0, 0).trimmed().toLower();
    if (bare == QLatin1StringView("application/x-subrip") ||
        bare == QLatin1StringView("application/srt") || bare == QLatin1StringView("text/srt"))
        return TranscriptFormat::Srt;
    if (bare == QLatin1StringView("text/vtt"))
        return TranscriptFormat::Vtt;
    if (bare == QLatin1StringView("application/json"))
        return TranscriptFormat::PodcastJson;
    if (bare == QLatin1StringView("text/html"))
        return TranscriptFormat::Html;
    if (bare == QLatin1StringView("text/plain"))
        return TranscriptFormat::PlainText;
    return TranscriptFormat::Unknown;
}

LoadedTranscript readTranscript(const QByteArray& bytes, TranscriptFormat format,
                                const QString& name) {
    // Checked before decoding, so an oversized blob is never turned into text; up to 5,242,880
    // bytes pass.
    if (bytes.size() > kLargestTranscriptBytes)
        return failed(name, kTooLarge);
    const DecodedText decoded = decodeText(bytes);
    // Decoding and then parsing each stop at their first problem, which is passed on with the
    // file's name.
    if (!decoded.problem.isEmpty())
        return failed(name, decoded.problem);
    ParsedTranscript parsed = parse(decoded.text, format);
    if (!parsed.problem.isEmpty())
        return failed(name, parsed.problem);
    return {std::move(parsed.transcript), {}};
}

LoadedTranscript loadTranscript(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return failed(name, QStringLiteral("文件不存在"));
    // Refuses a large file by its size before reading any of it.
    if (file.size() > kLargestTranscriptBytes)
        return failed(name, kTooLarge);
    if (!file.open(QIODevice::ReadOnly))
        return failed(name, QStringLiteral("无法打开（%1）").arg(file.errorString()));
    // One byte more than allowed tells a file that grew since its size was asked.
    const QByteArray bytes = file.read(kLargestTranscriptBytes + 1);
    // A read that fails part way is reported rather than parsed as a shorter text.
    if (file.error() != QFileDevice::NoError)
        return failed(name, QStringLiteral("读取出错（%1）").arg(file.errorString()));
    // readTranscript repeats the size check on what was actually read, catching a file that grew
    // past the limit.
    return readTranscript(bytes, transcriptFormatForPath(path), name);
}

QStringList transcriptSuffixes() {
    // A podcast's transcript is saved beside its episode as the feed gave it: Podcasting 2.0
    // JSON and web pages too.
    return {QStringLiteral("lrc"), QStringLiteral("srt"),  QStringLiteral("vtt"),
            QStringLiteral("txt"), QStringLiteral("json"), QStringLiteral("html")};
}

QString findTranscriptFor(const QString& recordingPath) {
    const QFileInfo recording(recordingPath);
    // Everything before the last dot: "lesson 3.mp3" gives "lesson 3", compared with case.
    const QString baseName = recording.completeBaseName();
    // Only readable files of the recording's folder, sorted by name.
    const QFileInfoList files =
        recording.dir().entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    // The suffix loop is the outer one, so the order of transcriptSuffixes decides between two
    // matching files, not the folder's order.
    for (const QString& suffix : transcriptSuffixes()) {
        for (const QFileInfo& file : files) {
            if (file.completeBaseName() == baseName &&
                file.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
                return file.filePath();
        }
    }
    // No readable file with a listed extension shares the base name.
    return {};
}

} // namespace quillora
