// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/transcript_parsers.h"

#include "player/core/transcript_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

// Problems given to the listener when a parser finds nothing it can use.
const QString kNoLrcTimes = QStringLiteral("没有带时间标签（如 [00:12.30]）的歌词行");
const QString kNoSrtTimes =
    QStringLiteral("没有可读的字幕时间（如 00:00:01,000 --> 00:00:04,000）");
const QString kNoVttTimes = QStringLiteral("没有可读的字幕时间（如 00:01.000 --> 00:04.000）");
const QString kNotPodcastTranscript = QStringLiteral("不是播客字幕（缺少 segments 列表）");
const QString kNoText = QStringLiteral("没有文字");

// The longest time a transcript may give: more is a broken number, not a recording.
constexpr qint64 kLatestMs = 1000LL * 3600 * 1000;

// The lines of a text, whatever its line ends (\n, \r\n or \r).
QList<QStringView> textLines(QStringView text) {
    // Splits on each \n, \r or \r\n: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the empty
    // line between, which SRT and VTT blocks rely on.
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        // A \r\n pair is one line end, not two with an empty line between.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A text ending in a line end adds no empty last line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// The value of one to maxDigits decimal digits; nothing for anything else.
std::optional<qint64> digitsValue(QStringView text, int maxDigits) {
    // maxDigits keeps the value inside qint64, whose range holds any 18 digits; an empty text
    // gives nothing.
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool isAllDigits(QStringView text) {
    return digitsValue(text, 18).has_value();
}

// Milliseconds from the digits after a time's separator: only the first three count and fewer are
// scaled up, so "4" gives 400, "45" 450 and "4567" 456; all must still be digits, and an empty or
// over nine digit fraction gives nothing.
std::optional<qint64> fractionMs(QStringView digits) {
    if (digits.size() > 9)
        return std::nullopt;
    const QStringView kept = digits.left(3);
    const auto value = digitsValue(kept, 3);
    if (!value)
        return std::nullopt;
    qint64 ms = *value;
    for (qsizetype scale = kept.size(); scale < 3; ++scale)
        ms *= 10;
    return isAllDigits(digits) ? std::optional<qint64>(ms) : std::nullopt;
}

struct CueTimes {
    qint64 startMs;
    qint64 endMs;
};

// "start --> end [settings]"; the settings (VTT) or coordinates (SRT) after the end are ignored.
std::optional<CueTimes> parseTimingLine(QStringView line) {
    // The start is all before the arrow; the end is the first word after it, so "00:01.000 -->
    // 00:04.000 align:start" ends at 4000.
    const qsizetype arrow = line.indexOf(QLatin1StringView("-->"));
    if (arrow < 0)
        return std::nullopt;
    const QStringView after = line.mid(arrow + 3).trimmed();
    qsizetype endToken = 0;
    while (endToken < after.size() && !after[endToken].isSpace())
        ++endToken;
    const auto start = parseClockTime(line.left(arrow));
    const auto end = parseClockTime(after.left(endToken));
    if (!start || !end)
        return std::nullopt;
    return CueTimes{*start, *end};
}

// Lines joined by one space, runs of white space collapsed and the ends trimmed.
QString joinedText(const QStringList& lines) {
    return lines.join(u' ').simplified();
}

// --- lyrics -----------------------------------------------------------------------------------

struct LyricLine {
    qint64 ms;
    QString text;
};

// "[mm:ss.xx]", "[mm:ss]", "[mm:ss:xx]" (hundredths after a colon, as some editors write).
std::optional<qint64> lrcTime(QStringView tag) {
    // Tags that do not start with a digit, such as "ti:Song", are left to readLyricsTag.
    if (tag.isEmpty() || !tag[0].isDigit())
        return std::nullopt;
    // Two colons and no dot: the last field is hundredths, so "01:02:03" gives 62000 plus 30,
    // 62030 ms.
    if (tag.count(u':') == 2 && !tag.contains(u'.')) {
        const qsizetype last = tag.lastIndexOf(u':');
        const auto clock = parseClockTime(tag.left(last));
        const auto fraction = fractionMs(tag.mid(last + 1));
        if (clock && fraction)
            return *clock + *fraction;
        return std::nullopt;
    }
    return parseClockTime(tag);
}

struct LyricsHeader {
    QString title;
    QString artist;
    qint64 offsetMs = 0;
};

void readLyricsTag(QStringView tag, LyricsHeader& header) {
    const qsizetype colon = tag.indexOf(u':');
    // A tag without a colon, or with nothing before it, sets nothing.
    if (colon <= 0)
        return;
    const QString key = tag.left(colon).trimmed().toString().toLower();
    const QStringView value = tag.mid(colon + 1).trimmed();
    if (key == QLatin1StringView("ti")) {
        header.title = value.toString();
    } else if (key == QLatin1StringView("ar")) {
        header.artist = value.toString();
    } else if (key == QLatin1StringView("offset")) {
        bool ok = false;
        const qint64 offset = value.toLongLong(&ok);
        // An offset that does not parse, or whose size reaches kLatestMs, leaves it at 0.
        if (ok && std::abs(offset) < kLatestMs)
            header.offsetMs = offset;
    }
}

// The times a line's leading tags give (none for a header or untimed line) and the rest of it.
QVector<qint64> leadingTimes(QStringView& rest, LyricsHeader& header) {
    QVector<qint64> times;
    // Eats time tags one after another: "[00:10.00][00:50.00]Chorus" gives 10000 and 50000 with
    // rest "Chorus".
    while (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            break;
        const QStringView tag = rest.mid(1, close - 1);
        if (const auto ms = lrcTime(tag)) {
            times.append(*ms);
        } else {
            // A header tag counts only as a line's first tag; a non-time tag after a time stays in
            // the line's words.
            if (times.isEmpty())
                readLyricsTag(tag, header);
            break;
        }
        rest = rest.mid(close + 1).trimmed();
    }
    return times;
}

// --- WebVTT -----------------------------------------------------------------------------------

// Whether line is a block of the given kind: the word alone, or followed by a space or tab.
bool opensBlock(QStringView line, QLatin1StringView word) {
    // "NOTE" alone or "NOTE this" opens a block, "NOTES" does not.
    return line.startsWith(word) &&
           (line.size() == word.size() || line[word.size()] == u' ' || line[word.size()] == u'\t');
}

// The speaker a voice tag names: "<v Anna>", "<v.loud Anna Smith>".
QString voiceSpeaker(QStringView line) {
    const qsizetype at = line.indexOf(QLatin1StringView("<v"));
    // Only the first "<v" of the line is looked at; a space, tab or class dot must follow, so
    // "<video>" gives no speaker.
    if (at < 0 || at + 2 >= line.size())
        return {};
    const QChar after = line[at + 2];
    if (after != u' ' && after != u'\t' && after != u'.')
        return {};
    const qsizetype close = line.indexOf(u'>', at);
    if (close < 0)
        return {};
    QStringView annotation = line.mid(at + 2, close - at - 2);
    // Classes run to the first white space: ".loud Anna Smith" leaves " Anna Smith", trimmed
    // below.
    if (annotation.startsWith(u'.')) {
        qsizetype classesEnd = 0;
        while (classesEnd < annotation.size() && !annotation[classesEnd].isSpace())
            ++classesEnd;
        annotation = annotation.mid(classesEnd);
    }
    // Character references decoded and white space collapsed, as in cue text.
    return decodeEntities(annotation.trimmed()).simplified();
}

// Calls handle with each block of lines between blank lines, in order.
template <typename Handle> void forEachBlock(QStringView text, Handle handle) {
    QList<QStringView> block;
    for (QStringView line : textLines(text)) {
        // A line of only white space separates blocks like an empty one.
        if (!line.trimmed().isEmpty()) {
            block.append(line);
            continue;
        }
        if (!block.isEmpty())
            handle(block);
        block.clear();
    }
    // The last block needs no blank line after it.
    if (!block.isEmpty())
        handle(block);
}

std::optional<Cue> vttCue(const QList<QStringView>& block) {
    const QStringView first = block[0].trimmed();
    if (opensBlock(first, QLatin1StringView("NOTE")) ||
        opensBlock(first, QLatin1StringView("STYLE")) ||
        opensBlock(first, QLatin1StringView("REGION")))
        return std::nullopt;
    // The timing line is the first, or the second when the first is a cue id; a lone id gives no
    // cue.
    const int timing = first.contains(QLatin1StringView("-->")) ? 0 : 1;
    if (timing >= block.size())
        return std::nullopt;
    const auto times = parseTimingLine(block[timing]);
    if (!times)
        return std::nullopt;
    Cue cue{times->startMs, times->endMs, {}, {}};
    QStringList lines;
    // The speaker comes from the first text line with a voice tag. Tags are stripped before
    // references are decoded, so "&lt;b&gt;" stays visible text instead of being taken for a tag.
    for (qsizetype i = timing + 1; i < block.size(); ++i) {
        if (cue.speaker.isEmpty())
            cue.speaker = voiceSpeaker(block[i]);
        lines.append(decodeEntities(stripInlineTags(block[i])));
    }
    cue.text = joinedText(lines);
    return cue;
}

// --- podcast JSON -----------------------------------------------------------------------------

constexpr qint64 kSentenceBreakingSilenceMs = 1500;
// With the silence limit above, how far closesSentence lets a sentence grow before a new cue
// starts.
constexpr qint64 kLongestJoinedSentenceMs = 20000;

std::optional<qint64> secondsAsMs(const QJsonValue& value) {
    // Takes a JSON number or a numeric string: 12.3 or "12.3" give 12300; negative, infinite,
    // unparsable or beyond kLatestMs values give nothing.
    bool ok = value.isDouble();
    const double seconds = ok ? value.toDouble() : value.toString().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds * 1000 > double(kLatestMs))
        return std::nullopt;
    return std::llround(seconds * 1000);
}

struct Segment {
    qint64 startMs;
    qint64 endMs;
    QString body;
    QString speaker;
};

QVector<Segment> segmentsOf(const QJsonArray& list) {
    QVector<Segment> segments;
    for (const QJsonValue& item : list) {
        // An item that is not an object reads as an empty one and, like any item without a start
        // or text, is skipped; a missing end becomes kUnknownEndMs.
        const QJsonObject object = item.toObject();
        const auto start = secondsAsMs(object.value(QStringLiteral("startTime")));
        const auto end = secondsAsMs(object.value(QStringLiteral("endTime")));
        const QString body = object.value(QStringLiteral("body")).toString().simplified();
        if (!start || body.isEmpty())
            continue;
        segments.append(Segment{*start, end.value_or(kUnknownEndMs), body,
                                object.value(QStringLiteral("speaker")).toString().simplified()});
    }
    // Stable, so segments with equal starts keep the file's order.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.startMs < b.startMs; });
    return segments;
}

bool closesSentence(const Cue& sentence, const Segment& next) {
    // A new speaker or a finished sentence closes the cue whatever the times.
    if (next.speaker != sentence.speaker || endsSentence(sentence.text, next.body))
        return true;
    // With no end to measure from, neither silence nor length can close it.
    if (sentence.endMs == kUnknownEndMs)
        return false;
    // Sentence 0–4000 and a segment at 5600: 1600 ms of silence, so a new cue; a sentence already
    // 20000 ms long also stops growing.
    return next.startMs - sentence.endMs >= kSentenceBreakingSilenceMs ||
           sentence.endMs - sentence.startMs >= kLongestJoinedSentenceMs;
}

// Punctuation sent as a segment of its own belongs to the word before it.
bool startsWithPunctuation(const QString& body) {
    // body is never empty here, as segmentsOf drops empty bodies.
    return QStringLiteral(".,!?;:").contains(body[0]) || body[0] == u'\u2026';
}

} // namespace

std::optional<qint64> parseClockTime(QStringView text) {
    text = text.trimmed();
    // The fraction follows the last dot, else the last comma, so both "02:03.450" and
    // "00:02:03,450" read.
    qsizetype fractionAt = text.lastIndexOf(u'.');
    if (fractionAt < 0)
        fractionAt = text.lastIndexOf(u',');
    std::optional<qint64> fraction = 0;
    if (fractionAt >= 0)
        fraction = fractionMs(text.mid(fractionAt + 1));
    const QStringView clock = fractionAt >= 0 ? text.left(fractionAt) : text;
    const QList<QStringView> fields = clock.split(u':');
    // A fraction that is present but not one to nine digits, or other than two or three fields, is
    // malformed.
    if (!fraction || fields.size() < 2 || fields.size() > 3)
        return std::nullopt;
    const bool withHours = fields.size() == 3;
    // Hours may have five digits; without hours the minutes may have four and need not be below
    // 60, so "125:03.000" reads.
    const auto hours = withHours ? digitsValue(fields[0], 5) : std::optional<qint64>(0);
    const auto minutes = digitsValue(fields[fields.size() - 2], withHours ? 2 : 4);
    const auto seconds = digitsValue(fields.last(), 2);
    if (!hours || !minutes || !seconds || *seconds >= 60 || (withHours && *minutes >= 60))
        return std::nullopt;
    // "01:02:03,450" gives ((1 × 60 + 2) × 60 + 3) × 1000 + 450 = 3723450; "2:03.4" gives 123400.
    return ((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + *fraction;
}

ParsedTranscript parseLrc(QStringView text) {
    LyricsHeader header;
    QVector<LyricLine> lines;
    for (QStringView line : textLines(text)) {
        QStringView rest = line.trimmed();
        // rest loses the time tags and keeps the words; a header or untimed line gives no times
        // and adds no line.
        const QVector<qint64> times = leadingTimes(rest, header);
        if (times.isEmpty())
            continue;
        const QString words = stripInlineTags(rest).simplified();
        // Each time of the line gets its own copy of the words.
        for (qint64 ms : times)
            lines.append(LyricLine{ms, words});
    }
    for (LyricLine& line : lines)
        line.ms = std::clamp<qint64>(line.ms - header.offsetMs, 0, kLatestMs);
    // Stable, so lines with equal times keep their order in the file.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.ms < b.ms; });
    QVector<Cue> cues;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].text.isEmpty())
            continue; // an empty line only ends the one before it
        // The end is the next line's time in time order, an empty line's included, which is why
        // empty lines were kept until now; the last has no end.
        const qint64 end = i + 1 < lines.size() ? lines[i + 1].ms : kUnknownEndMs;
        cues.append(Cue{lines[i].ms, end, lines[i].text, {}});
    }
    if (cues.isEmpty())
        return {{}, kNoLrcTimes};
    // Transcript::timed sorts again and fills open ends; title and artist come from the header.
    ParsedTranscript parsed{Transcript::timed(std::move(cues)), {}};
    parsed.transcript.title = header.title;
    parsed.transcript.artist = header.artist;
    return parsed;
}

ParsedTranscript parseSrt(QStringView text) {
    QVector<Cue> cues;
    std::optional<CueTimes> open;
    QStringList lines;
    // Ends the open block: one without a timing line before it, or without words, is dropped.
    const auto close = [&] {
        const QString words = joinedText(lines);
        if (open && !words.isEmpty())
            cues.append(Cue{open->startMs, open->endMs, words, {}});
        open.reset();
        lines.clear();
    };
    for (QStringView line : textLines(text)) {
        line = line.trimmed();
        if (const auto times = parseTimingLine(line)) {
            // A block's number written straight under the text before it, without a blank line.
            if (!lines.isEmpty() && isAllDigits(lines.last()))
                lines.removeLast();
            close();
            open = times;
        } else if (line.isEmpty()) {
            close();
        } else if (open) {
            lines.append(stripInlineTags(line).trimmed());
        }
    }
    close();
    if (cues.isEmpty())
        return {{}, kNoSrtTimes};
    return {Transcript::timed(std::move(cues)), {}};
}

ParsedTranscript parseVtt(QStringView text) {
    QVector<Cue> cues;
    bool first = true;
    forEachBlock(text, [&](const QList<QStringView>& block) {
        // The header is recognised only as the first block; a text without it is read as cues from
        // its first block.
        const bool header = first && block[0].trimmed().startsWith(QLatin1StringView("WEBVTT"));
        first = false;
        if (header)
            return;
        // Blocks that are no cue, and cues whose text is empty, are left out.
        if (auto cue = vttCue(block); cue && !cue->text.isEmpty())
            cues.append(std::move(*cue));
    });
    if (cues.isEmpty())
        return {{}, kNoVttTimes};
    return {Transcript::timed(std::move(cues)), {}};
}

ParsedTranscript parsePodcastJson(QStringView text) {
    QJsonParseError error{};
    // The text is parsed as UTF-8 bytes, and the offset in the problem is the one QJsonParseError
    // gives for them.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("JSON 格式有误（第 %1 个字符处）").arg(error.offset)};
    // A document that is an array, or an object without "segments", gives a value that is no array
    // here.
    const QJsonValue list = document.object().value(QStringLiteral("segments"));
    if (!list.isArray())
        return {{}, kNotPodcastTranscript};
    QVector<Cue> cues;
    for (const Segment& segment : segmentsOf(list.toArray())) {
        // Segments are joined into the last cue until closesSentence says it is finished.
        if (!cues.isEmpty() && !closesSentence(cues.last(), segment)) {
            Cue& sentence = cues.last();
            // Punctuation sent on its own is glued on without a space: "Hello" then "," gives
            // "Hello,".
            if (!startsWithPunctuation(segment.body))
                sentence.text.append(u' ');
            sentence.text.append(segment.body);
            // The joined sentence ends where its latest segment does, which may be kUnknownEndMs.
            sentence.endMs = segment.endMs;
            continue;
        }
        // A sentence's speaker is its first segment's.
        cues.append(Cue{segment.startMs, segment.endMs, segment.body, segment.speaker});
    }
    if (cues.isEmpty())
        return {{}, kNoText};
    return {Transcript::timed(std::move(cues)), {}};
}

ParsedTranscript parsePlainText(QStringView text) {
    // Sentences are split line by line, so none runs over a line end.
    const QStringList sentences = splitSentences(text);
    if (sentences.isEmpty())
        return {{}, kNoText};
    return {Transcript::untimed(sentences), {}};
}

ParsedTranscript parseHtml(QStringView html) {
    // A page becomes lines of text first, block elements giving the line ends.
    return parsePlainText(htmlToText(html));
}

} // namespace quillora
