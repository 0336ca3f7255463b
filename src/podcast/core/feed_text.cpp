// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/feed_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

namespace quillora {

namespace {

// The named references feeds use beside the five of XML; others are left as they are.
QString namedCharacter(const QString& name) {
    // The table is built once. value() gives an empty string for unknown names, which
    // decodeReferences takes as a sign to leave the reference as written.
    static const QHash<QString, QString> names{
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))},
        {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))},
        {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("copy"), QString(QChar(0x00A9))},
    };
    return names.value(name);
}

// The character a reference ("amp", "#39", "#x27") stands for; empty when unknown or when it
// would be a control character.
QString referencedCharacter(const QString& reference) {
    // Named references are looked up case-sensitively, so "AMP" is not found and stays as text.
    if (!reference.startsWith(QLatin1Char('#')))
        return namedCharacter(reference);
    bool ok = false;
    // "#x27" reads as hexadecimal 0x27, which is 39, and "#39" reads as decimal 39; both give the
    // same character. Non-digits make ok false.
    const uint code = reference.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                          ? reference.mid(2).toUInt(&ok, 16)
                          : reference.mid(1).toUInt(&ok, 10);
    // Controls other than newline and tab, surrogate halves and values beyond Unicode all return
    // empty, so "&#0;" stays in the text literally.
    if (!ok || code > 0x10FFFF || (code < 0x20 && code != '\n' && code != '\t') ||
        (code >= 0xD800 && code <= 0xDFFF))
        return {};
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

QString decodeReferences(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A reference needs 1 to 9 characters between the "&" and the ";". For "&hellip;" at i
            // = 0, end is 7, which passes. A lone "&" with no ";" after it gives end = -1 and is
            // copied as is.
            const qsizetype end = text.indexOf(QLatin1Char(';'), i + 1);
            if (end > i + 1 && end - i <= 10) {
                const QString decoded = referencedCharacter(text.mid(i + 1, end - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = end;
                    continue;
                }
            }
        }
        // For an unknown reference only the "&" is copied here. Scanning resumes just after it, so
        // the rest of the reference follows verbatim.
        out += text[i];
    }
    return out;
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A tag ("<p", "</p") or a comment ("<!--") anywhere in the text.
bool looksLikeHtml(const QString& text) {
    // A "<" counts only when followed by a letter, by "/" and a letter, or by "!--". Text such as
    // "a < b" or "<3" is therefore only decoded, never stripped. The loop stops when "<" is the
    // last character.
    for (qsizetype i = text.indexOf(QLatin1Char('<')); i >= 0 && i + 1 < text.size();
         i = text.indexOf(QLatin1Char('<'), i + 1)) {
        const QChar next = text[i + 1];
        if (isAsciiLetter(next) ||
            (next == QLatin1Char('/') && i + 2 < text.size() && isAsciiLetter(text[i + 2])) ||
            text.mid(i, 4) == QLatin1String("<!--"))
            return true;
    }
    return false;
}

// The lower-case name of the tag whose inside (between "<" and ">") is given.
QString tagNameOf(QStringView inside) {
    // A leading "/" and spaces are skipped, and the name runs over letters and digits. Thus "/ p"
    // gives "p", "h1" stays "h1", and "br/" gives "br".
    qsizetype i = 0;
    if (i < inside.size() && inside[i] == QLatin1Char('/'))
        ++i;
    while (i < inside.size() && inside[i].isSpace())
        ++i;
    const qsizetype start = i;
    while (i < inside.size() && (isAsciiLetter(inside[i]) || inside[i].isDigit()))
        ++i;
    return inside.mid(start, i - start).toString().toLower();
}

// Tags that end a line of text.
bool breaksLine(const QString& tagName) {
    static const QStringList names{"br", "p",  "div", "li", "ul", "ol",         "h1",  "h2",
                                   "h3", "h4", "h5",  "h6", "tr", "blockquote", "pre", "hr"};
    return names.contains(tagName);
}

// The HTML reduced to its text, line ends where its blocks and breaks were.
QString textOfMarkup(const QString& html) {
    // Every whitespace character, newlines included, becomes a space. Line ends therefore come
    // only from the breaking tags, whether opening or closing.
    QString out;
    qsizetype i = 0;
    const qsizetype size = html.size();
    while (i < size) {
        const QChar c = html[i];
        if (c != QLatin1Char('<')) {
            out += c.isSpace() ? QChar(QLatin1Char(' ')) : c;
            ++i;
            continue;
        }
        // A comment with no end drops everything after its start.
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? size : end + 3;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), i + 1);
        if (close < 0)
            break; // an unfinished tag: nothing after it is text
        const QStringView inside = QStringView(html).mid(i + 1, close - i - 1).trimmed();
        const bool ending = inside.startsWith(QLatin1Char('/'));
        const QString name = tagNameOf(inside);
        i = close + 1;
        // The content of a script or style is skipped up to the next "</" plus its name, matched
        // case-insensitively. With no closing tag, the rest is dropped. A stray closing tag is
        // simply removed.
        if (!ending && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            const qsizetype end = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const qsizetype after = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            i = after < 0 ? size : after + 1;
            continue;
        }
        // Both "<p>" and "</p>" add a line end: "<p>a</p><p>b</p>" gives "\na\n\nb\n", which
        // tidyLines turns into "a", a blank line, then "b".
        if (breaksLine(name))
            out += QLatin1Char('\n');
    }
    return out;
}

// Blanks collapsed in each line, blank lines kept at most one in a row, no controls.
QString tidyLines(const QString& text) {
    QStringList lines;
    // lastBlank starts true, so leading blank lines are dropped; the loop after the split removes
    // trailing ones.
    bool lastBlank = true;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Control characters other than tab are removed, along with format characters such as
        // zero-width ones. simplified() then turns the tab into a space.
        line.removeIf([](QChar c) {
            return (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) ||
                   c.category() == QChar::Other_Format;
        });
        line = line.simplified();
        if (line.isEmpty()) {
            if (!lastBlank)
                lines << QString();
            lastBlank = true;
            continue;
        }
        lines << line;
        lastBlank = false;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

int zoneOffsetSeconds(const QString& zone) {
    // "+0530" and "+05:30" both give 5*3600 + 30*60 = 19800; "-0800" gives -28800.
    static const QRegularExpression numeric(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch match = numeric.match(zone);
    if (match.hasMatch()) {
        const int seconds = match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60;
        return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
    }
    static const QHash<QString, int> hours{{"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                                           {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    // The zone name is upper-cased before lookup, so "pst" gives -8 * 3600.
    return hours.value(zone.toUpper(), 0) * 3600; // GMT, UT, UTC, Z and unknown zones: UTC
}

QDateTime rfc822Date(const QString& text) {
    // The weekday is optional. The month name needs at least three letters and may be followed by
    // a dot, seconds are optional, and whatever non-blank text follows becomes the zone.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[A-Za-z]+,?\\s*)?(\\d{1,2})\\s+([A-Za-z]{3,})\\.?\\s+(\\d{2,4})\\s+"
                       "(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(\\S*)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters are compared, so "June" matches at index 5 and gives month 6.
    // An unknown name gives -1 + 1 = 0, which is rejected below.
    const int month = static_cast<int>(months.indexOf(match.captured(2).left(3).toLower())) + 1;
    int year = match.captured(3).toInt();
    // A two-digit year is windowed: "03" becomes 2003, while "99" becomes 1999.
    if (match.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, month, match.captured(1).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    if (month == 0 || !date.isValid() || !time.isValid())
        return {};
    // The time is built at the parsed fixed offset and then converted, so every result is in UTC.
    return QDateTime(date, time, QTimeZone(zoneOffsetSeconds(match.captured(7)))).toUTC();
}

} // namespace

QString plainTextOf(const QString& html) {
    // References are decoded after markup is stripped, so "&lt;p&gt;" survives as the literal text
    // "<p>" instead of being removed as a tag.
    if (!looksLikeHtml(html))
        return tidyLines(decodeReferences(html));
    return tidyLines(decodeReferences(textOfMarkup(html)));
}

QDateTime feedDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A leading YYYY-MM-DD is what sends the text to the ISO parser. If that parser fails, nothing
    // falls back to RFC 822.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    if (iso.match(trimmed).hasMatch()) {
        QDateTime date = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (!date.isValid())
            return {};
        if (date.timeSpec() == Qt::LocalTime)
            date.setTimeZone(QTimeZone::utc()); // no zone given: taken as UTC, as feeds mean it
        return date.toUTC();
    }
    return rfc822Date(trimmed);
}

int durationSecondsOf(const QString& text) {
    // Parts accumulate from the left, each step multiplying by 60: "1:02:03" gives (1*60 + 2)*60 +
    // 3 = 3723, "45" gives 45, and a four-part value gives 0.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 3)
        return 0;
    double seconds = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || value < 0)
            return 0;
        seconds = seconds * 60 + value;
    }
    // A fraction is truncated ("90.5" gives 90). Zero, or anything at or above 1e8, gives 0.
    return seconds > 0 && seconds < 1e8 ? static_cast<int>(seconds) : 0;
}

QString webAddressOf(const QString& text, const QUrl& base) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A relative path resolves against base, while an absolute address passes through unchanged.
    // The host check rejects an http address that has no host.
    const QUrl url = base.resolved(QUrl(trimmed));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace quillora
