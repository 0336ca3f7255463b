// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_paths.h"

#include <QDir>
#include <QHash>
#include <QTimeZone>
#include <QUrl>
#include <string_view>

namespace quillora {

namespace {

// Byte limit for a feed's folder name, handed to safeNamePart by feedFolderName and cut there
// between characters.
constexpr int kFeedFolderBytes = 120;
// With the date, the extension and ".part", well under the 255 bytes a file name may have.
constexpr int kEpisodeNameBytes = 150;

// Characters removed outright rather than replaced: controls, format characters, line and
// paragraph separators, unassigned code points and surrogates met on their own. Everything else
// goes on to the separator and reserved-character replacement in safeNamePart.
bool dropped(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format: // direction overrides, zero-width characters
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

// Strips dots and whitespace from both ends. For " ..a. " the start skips the blank and both dots,
// stopping at 'a', and the end drops the blank and the dot, giving "a". A name of only dots, such
// as "..", comes out empty.
QString trimmedEnds(QString text) {
    const auto unwanted = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    qsizetype start = 0;
    while (start < text.size() && unwanted(text[start]))
        ++start;
    qsizetype end = text.size();
    while (end > start && unwanted(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// At most maxBytes of UTF-8, never half a character.
QString cutToBytes(const QString& text, int maxBytes) {
    // bytes is the UTF-8 length taken so far; i counts UTF-16 units, which is what left() needs at
    // the end.
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate is measured together with the unit after it, so a character outside the
        // BMP (4 bytes of UTF-8) is kept or dropped whole. With maxBytes 5 and "a", an emoji, "b":
        // 1, then 1+4=5 fits, then 6 breaks, leaving "a" and the emoji.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const qsizetype length = pair ? 2 : 1;
        const qsizetype size = text.mid(i, length).toUtf8().size();
        // Stops at the first character that does not fit, even if a later and smaller one would,
        // so the result is always a prefix of text.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += length;
    }
    return text.left(i);
}

QString extensionOfAddress(const QString& url) {
    return QFileInfo(QUrl(url).path()).suffix().toLower();
}

} // namespace

QString safeNamePart(const QString& text, int maxBytes) {
    QString name;
    name.reserve(text.size());
    // Walking code points rather than UTF-16 units lets dropped() judge a surrogate pair as the
    // one character it encodes.
    for (const char32_t c : text.toUcs4()) {
        if (dropped(c))
            continue;
        // Path separators become '-' and the ASCII characters ":*?\"<>|" become a blank, which
        // simplified() later merges with any blanks beside it.
        if (c == U'/' || c == U'\\')
            name += QLatin1Char('-');
        else if (c < 0x80 &&
                 std::string_view(":*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            name += QLatin1Char(' ');
        else
            name += QString::fromUcs4(&c, 1);
    }
    // simplified() collapses and trims blanks, trimmedEnds removes the end dots, then the cut is
    // made; the second trimmedEnds is needed because the cut can end on a blank or dot. "Hello...
    // world" cut to 8 bytes is "Hello...", then "Hello".
    name = trimmedEnds(cutToBytes(trimmedEnds(name.simplified()), maxBytes));
    // Fallback when nothing survives (an empty, all-dots or all-control title), so the result is
    // never empty.
    return name.isEmpty() ? QStringLiteral("未命名") : name;
}

QString feedFolderName(const QString& feedTitle) {
    return safeNamePart(feedTitle, kFeedFolderBytes);
}

QString episodeBaseName(const QDateTime& published, const QString& title) {
    const QString date =
        published.isValid()
            ? published.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd"))
            : QStringLiteral("0000-00-00");
    // The date "yyyy-MM-dd" is 10 bytes and the blank 1, hence the 11 taken off, so the whole base
    // name stays within kEpisodeNameBytes. An invalid date gives "0000-00-00", keeping the same
    // width.
    return date + QLatin1Char(' ') + safeNamePart(title, kEpisodeNameBytes - 11);
}

QString soundExtension(const QString& mimeType, const QString& url) {
    static const QHash<QString, QString> byType{
        {"audio/mpeg", "mp3"},   {"audio/mp3", "mp3"},   {"audio/mpeg3", "mp3"},
        {"audio/x-mpeg", "mp3"}, {"audio/x-mp3", "mp3"}, {"audio/mp4", "m4a"},
        {"audio/x-m4a", "m4a"},  {"audio/m4a", "m4a"},   {"audio/aac", "aac"},
        {"audio/aacp", "aac"},   {"audio/ogg", "ogg"},   {"application/ogg", "ogg"},
        {"audio/opus", "opus"},  {"audio/flac", "flac"}, {"audio/x-flac", "flac"},
        {"audio/wav", "wav"},    {"audio/x-wav", "wav"}, {"audio/wave", "wav"},
        {"video/mp4", "mp4"},    {"video/x-m4v", "m4v"}, {"audio/webm", "webm"},
        {"video/webm", "webm"},
    };
    // Parameters after ';' are dropped and the type is lower-cased: "Audio/MPEG; charset=x" looks
    // up "audio/mpeg" and gives "mp3".
    const QString known =
        byType.value(mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower());
    if (!known.isEmpty())
        return known;
    // The address suffix counts only when it is in this list; "oga" is accepted from an address
    // though no MIME type maps to it. Anything else falls back to "mp3".
    static const QStringList suffixes{"mp3",  "m4a", "aac", "ogg", "oga", "opus",
                                      "flac", "wav", "mp4", "m4v", "webm"};
    const QString suffix = extensionOfAddress(url);
    return suffixes.contains(suffix) ? suffix : QStringLiteral("mp3");
}

QString transcriptExtension(const QString& mimeType, const QString& url) {
    static const QHash<QString, QString> byType{
        {"text/vtt", "vtt"},          {"application/x-subrip", "srt"},
        {"application/srt", "srt"},   {"application/x-srt", "srt"},
        {"text/srt", "srt"},          {"text/x-srt", "srt"},
        {"application/json", "json"}, {"text/html", "html"},
        {"text/plain", "txt"},
    };
    const QString known =
        byType.value(mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower());
    if (!known.isEmpty())
        return known;
    // Consulted only when the MIME type is unknown; "htm" is folded into "html", and an unlisted
    // or missing suffix yields an empty string from value().
    static const QHash<QString, QString> bySuffix{{"vtt", "vtt"},   {"srt", "srt"},
                                                  {"json", "json"}, {"html", "html"},
                                                  {"htm", "html"},  {"txt", "txt"}};
    return bySuffix.value(extensionOfAddress(url));
}

QString pathInside(const QString& folder, const QString& relative) {
    // Empty and absolute relative paths are refused before any joining.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    // The folder is made absolute against the current directory and cleaned, so it compares with
    // the joined path in the same form.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // cleanPath has already resolved "..", so "../x" under "/d/播客" becomes "/d/x" and fails. The
    // trailing '/' in the test rejects a sibling such as "/d/播客2", and a relative "." that cleans
    // to the root itself.
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

} // namespace quillora
