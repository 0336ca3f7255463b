// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/transcript_text.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace quillora {

namespace {

// One named character reference and the character it stands for.
struct NamedEntity {
    QLatin1StringView name;
    char16_t character;
};

// The references subtitles and transcript pages use; a character of 0 is dropped (direction marks).
constexpr std::array kNamedEntities{
    NamedEntity{QLatin1StringView("amp"), u'&'},
    NamedEntity{QLatin1StringView("lt"), u'<'},
    NamedEntity{QLatin1StringView("gt"), u'>'},
    NamedEntity{QLatin1StringView("quot"), u'"'},
    NamedEntity{QLatin1StringView("apos"), u'\''},
    NamedEntity{QLatin1StringView("nbsp"), u' '},
    NamedEntity{QLatin1StringView("ndash"), u'\u2013'},
    NamedEntity{QLatin1StringView("mdash"), u'\u2014'},
    NamedEntity{QLatin1StringView("hellip"), u'\u2026'},
    NamedEntity{QLatin1StringView("lsquo"), u'\u2018'},
    NamedEntity{QLatin1StringView("rsquo"), u'\u2019'},
    NamedEntity{QLatin1StringView("ldquo"), u'\u201C'},
    NamedEntity{QLatin1StringView("rdquo"), u'\u201D'},
    NamedEntity{QLatin1StringView("copy"), u'\u00A9'},
    NamedEntity{QLatin1StringView("lrm"), 0},
    NamedEntity{QLatin1StringView("rlm"), 0},
};

// The longest reference looked for, "&#x10FFFF;" with room to spare.
constexpr qsizetype kLongestEntity = 12;

// digits is the reference after "&#": "8212" or "x2014" both give U+2014. Zero, values past the
// last code point and surrogate halves are refused, so the reference stays as written.
bool appendNumericEntity(QStringView digits, QString& out) {
    bool ok = false;
    const bool hex = digits.startsWith(u'x') || digits.startsWith(u'X');
    const uint code = hex ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    const char32_t character = code;
    // fromUcs4 writes a character past U+FFFF as two UTF-16 units.
    out.append(QString::fromUcs4(&character, 1));
    return true;
}

// Names match with case; a listed name with character 0 is consumed and writes nothing.
bool appendNamedEntity(QStringView name, QString& out) {
    for (const NamedEntity& entity : kNamedEntities) {
        if (name == entity.name) {
            if (entity.character != 0)
                out.append(QChar(entity.character));
            return true;
        }
    }
    return false;
}

// A '<' starts a tag only before a letter, '/' or digit, so "a < b" keeps its '<' while "<i>" and
// "<00:12.30>" word times are tags.
bool isTagStart(QStringView text, qsizetype at) {
    if (at + 1 >= text.size() || text[at] != u'<')
        return false;
    const QChar next = text[at + 1];
    return next.isLetter() || next == u'/' || next.isDigit();
}

// --- sentences --------------------------------------------------------------------------------

enum class JoinWhen {
    // Titles and the like are always followed by more of the sentence.
    Always,
    // Abbreviations that may also end a sentence: they end it only before a capital letter.
    UnlessCapitalFollows,
};

// A word that may stand before a full stop without ending the sentence, and when it joins.
struct Abbreviation {
    QLatin1StringView word;
    JoinWhen when;
};

// Words before a full stop that do not end a sentence, written without their last full stop and
// in small letters. Dotted letters (e.g., i.e., a.m., U.S.) are abbreviations of the second kind
// without being listed.
constexpr std::array kAbbreviations{
    Abbreviation{QLatin1StringView("mr"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("mrs"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("ms"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("dr"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("prof"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("st"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("mt"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("jr"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("sr"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("vs"), JoinWhen::Always},
    Abbreviation{QLatin1StringView("etc"), JoinWhen::UnlessCapitalFollows},
    Abbreviation{QLatin1StringView("cf"), JoinWhen::UnlessCapitalFollows},
    Abbreviation{QLatin1StringView("approx"), JoinWhen::UnlessCapitalFollows},
    Abbreviation{QLatin1StringView("no"), JoinWhen::UnlessCapitalFollows},
    Abbreviation{QLatin1StringView("fig"), JoinWhen::UnlessCapitalFollows},
};

// Chinese full stops end a sentence without a space after them.
bool isWideTerminator(QChar c) {
    // The ideographic full stop and the fullwidth exclamation and question marks.
    return c == u'\u3002' || c == u'\uFF01' || c == u'\uFF1F';
}

bool isTerminator(QChar c) {
    // An ellipsis character counts like a run of dots.
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026' || isWideTerminator(c);
}

bool isClosing(QChar c) {
    // Closing quotes and brackets are kept with the sentence they follow.
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'\u201D' || c == u'\u2019' ||
           c == u'\u00BB';
}

bool isOpening(QChar c) {
    return c == u'"' || c == u'\'' || c == u'(' || c == u'[' || c == u'\u201C' || c == u'\u2018' ||
           c == u'\u00AB';
}

// The word just before position end, without the quotes or brackets that open it.
QStringView wordBefore(QStringView text, qsizetype end) {
    // Back to the white space before the word, then past opening marks: "(Dr" gives "Dr".
    qsizetype start = end;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (start < end && isOpening(text[start]))
        ++start;
    return text.mid(start, end - start);
}

// "e.g", "a.m", "U.S": single letters between full stops (the last one is not part of word).
bool isDottedLetters(QStringView word) {
    // Odd length of three or more, letters on even places and dots between: "e.g" and "U.S" pass,
    // "etc" fails.
    if (word.size() < 3 || word.size() % 2 == 0)
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (i % 2 == 0 ? !word[i].isLetter() : word[i] != u'.')
            return false;
    }
    return true;
}

// next is null when nothing follows: then only what always joins does.
bool joinsAfterFullStop(QStringView word, QChar next) {
    if (word.size() == 1 && word[0].isUpper() && word[0] != u'I')
        return true; // an initial: "J. K. Rowling"
    // True when another character follows and it is no capital: "e.g. the" joins, while "e.g. The"
    // and "e.g." at the end close the sentence.
    const bool unlessCapital = !next.isNull() && !next.isUpper();
    if (isDottedLetters(word))
        return unlessCapital;
    const QString small = word.toString().toLower();
    // "Mr" joins always; "etc" joins only before a character that is not a capital.
    for (const Abbreviation& abbreviation : kAbbreviations) {
        if (small == abbreviation.word)
            return abbreviation.when == JoinWhen::Always || unlessCapital;
    }
    return false;
}

// Whether the run of terminators text[runStart, runEnd) ends a sentence, next being the first
// character after the run's closing quotes and the spaces after them (null at the end).
bool runEndsSentence(QStringView text, qsizetype runStart, qsizetype runEnd, bool quoted,
                     QChar next) {
    const QStringView run = text.mid(runStart, runEnd - runStart);
    // A Chinese full stop ends the sentence whatever follows.
    if (std::any_of(run.begin(), run.end(), isWideTerminator))
        return true;
    // "Stop!" he said: the quoted words are part of the sentence going on.
    if (quoted && next.isLower())
        return false;
    // ! and ? end the sentence, unless a quote closed it and a small letter follows.
    if (run.contains(u'!') || run.contains(u'?'))
        return true;
    // A run longer than one, by now only dots and ellipsis characters, or an ellipsis character
    // alone ends the sentence unless a small letter follows; at the text's end next is null and it
    // ends.
    const bool ellipsis = run.size() > 1 || run[0] == u'\u2026';
    if (ellipsis)
        return !next.isLower();
    // A single full stop ends it unless the word before joins: "dollars. Mr" ends, "Mr. Smith"
    // does not.
    return !joinsAfterFullStop(wordBefore(text, runStart), next);
}

bool hasLetterOrDigit(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

void appendSentence(QStringView text, QStringList& sentences) {
    // Pieces of only punctuation, such as a stray "...", are dropped; the rest has its white space
    // collapsed.
    if (hasLetterOrDigit(text))
        sentences.append(text.toString().simplified());
}

void splitLine(QStringView line, QStringList& sentences) {
    qsizetype sentenceStart = 0;
    qsizetype i = 0;
    // Trace of "It costs 3.5 dollars. Mr. Smith paid.": the dot in 3.5 has '5' after it and is
    // passed over, "dollars." ends the first sentence, "Mr." joins, and the last dot ends the
    // second at the line's end.
    while (i < line.size()) {
        if (!isTerminator(line[i])) {
            ++i;
            continue;
        }
        const qsizetype runStart = i;
        while (i < line.size() && isTerminator(line[i]))
            ++i;
        const qsizetype runEnd = i;
        // Closing quotes and brackets after the run belong to the sentence it ends.
        while (i < line.size() && isClosing(line[i]))
            ++i;
        const qsizetype sentenceEnd = i;
        const bool wide = isWideTerminator(line[runEnd - 1]);
        // A character other than white space right after the marks means the dot is inside a word
        // or number; wide full stops need no space.
        if (i < line.size() && !line[i].isSpace() && !wide)
            continue; // inside a word or number: "3.5", "U.S.A."
        while (i < line.size() && line[i].isSpace())
            ++i;
        const QChar next = i < line.size() ? line[i] : QChar();
        // Closing marks after the run make it quoted.
        if (!runEndsSentence(line, runStart, runEnd, sentenceEnd > runEnd, next))
            continue;
        appendSentence(line.mid(sentenceStart, sentenceEnd - sentenceStart), sentences);
        // The next sentence starts after the white space, at next.
        sentenceStart = i;
    }
    // What is left after the last sentence end, kept if it has a letter or digit.
    appendSentence(line.mid(sentenceStart), sentences);
}

// --- web pages --------------------------------------------------------------------------------

// Elements whose content is not text to read.
constexpr std::array kDroppedElements{
    QLatin1StringView("script"), QLatin1StringView("style"),    QLatin1StringView("head"),
    QLatin1StringView("title"),  QLatin1StringView("noscript"), QLatin1StringView("template"),
    QLatin1StringView("svg"),
};

// Elements that stand on lines of their own.
constexpr std::array kBlockElements{
    QLatin1StringView("p"),          QLatin1StringView("div"),        QLatin1StringView("br"),
    QLatin1StringView("li"),         QLatin1StringView("ul"),         QLatin1StringView("ol"),
    QLatin1StringView("dl"),         QLatin1StringView("dt"),         QLatin1StringView("dd"),
    QLatin1StringView("h1"),         QLatin1StringView("h2"),         QLatin1StringView("h3"),
    QLatin1StringView("h4"),         QLatin1StringView("h5"),         QLatin1StringView("h6"),
    QLatin1StringView("table"),      QLatin1StringView("tr"),         QLatin1StringView("section"),
    QLatin1StringView("article"),    QLatin1StringView("header"),     QLatin1StringView("footer"),
    QLatin1StringView("main"),       QLatin1StringView("nav"),        QLatin1StringView("aside"),
    QLatin1StringView("blockquote"), QLatin1StringView("pre"),        QLatin1StringView("hr"),
    QLatin1StringView("figure"),     QLatin1StringView("figcaption"), QLatin1StringView("body"),
    QLatin1StringView("html"),       QLatin1StringView("address"),    QLatin1StringView("form"),
};

// Compares exactly; tagName lowers the name, matching the lists' lower case.
template <std::size_t N>
bool listed(const std::array<QLatin1StringView, N>& names, const QString& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](QLatin1StringView listedName) { return name == listedName; });
}

// The end of the tag opened at at (the index after its '>'), quoted attribute values skipped;
// the text's end when it never closes.
qsizetype tagEnd(QStringView html, qsizetype at) {
    // A '>' inside a quoted attribute value does not end the tag: <a title="x>y"> ends after its
    // last '>'.
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return html.size();
}

QString tagName(QStringView tag, bool& closing) {
    // tag starts with '<'; a '/' after it marks a closing tag.
    qsizetype i = 1;
    closing = i < tag.size() && tag[i] == u'/';
    if (closing)
        ++i;
    const qsizetype start = i;
    while (i < tag.size() && tag[i].isLetterOrNumber())
        ++i;
    // Letters and digits only, lowered: "<H1 class=x>" gives "h1", "<br/>" gives "br" and
    // "<!DOCTYPE html>" an empty name.
    return tag.mid(start, i - start).toString().toLower();
}

// The index after the element named name closes ("</name ...>"); the text's end when it never does.
qsizetype afterClosingTag(QStringView html, qsizetype from, const QString& name) {
    const QString closing = QStringLiteral("</") + name;
    // Searched without case; "</scripts" is passed over, as no letter or digit may follow the
    // name.
    for (qsizetype at = html.indexOf(closing, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(closing, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + closing.size();
        // The index after the closing tag's '>'.
        if (after >= html.size() || !html[after].isLetterOrNumber())
            return tagEnd(html, at);
    }
    return html.size();
}

// The characters of a run of text between tags: HTML's white space is one space, lines come
// only from elements.
void appendTextRun(QStringView run, QString& out) {
    // References are decoded first, so &nbsp; becomes a plain space here too.
    QString text = decodeEntities(run);
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    out.append(text);
}

} // namespace

QString decodeEntities(QStringView text) {
    // Without '&' there is nothing to decode.
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // The ';' must fall within kLongestEntity characters of '&', and semicolon > 1 asks
            // for a name of at least one character; "&;" and a far ';' are left as text.
            const qsizetype semicolon = text.mid(i, kLongestEntity).indexOf(u';');
            if (semicolon > 1) {
                const QStringView name = text.mid(i + 1, semicolon - 1);
                const bool done = name.startsWith(u'#') ? appendNumericEntity(name.mid(1), out)
                                                        : appendNamedEntity(name, out);
                if (done) {
                    // Skips the reference, the loop's ++i stepping past the ';'; "&amp;lt;" gives
                    // "&lt;", decoded once.
                    i += semicolon;
                    continue;
                }
            }
        }
        // Unknown references and a lone '&' are copied as they are.
        out.append(text[i]);
    }
    return out;
}

QString stripInlineTags(QStringView line) {
    QString out;
    out.reserve(line.size());
    qsizetype i = 0;
    while (i < line.size()) {
        if (isTagStart(line, i)) {
            const qsizetype close = line.indexOf(u'>', i);
            const qsizetype reopen = line.indexOf(u'<', i + 1);
            // A tag is stripped only when its '>' comes before any later '<'; an unclosed "<b"
            // stays as text.
            if (close > i && (reopen < 0 || reopen > close)) {
                i = close + 1;
                continue;
            }
        }
        // SRT overrides such as "{\an8}" are stripped up to their '}'; a '{' without a backslash
        // after it stays.
        if (line[i] == u'{' && i + 1 < line.size() && line[i + 1] == u'\\') {
            const qsizetype close = line.indexOf(u'}', i);
            if (close > i) {
                i = close + 1;
                continue;
            }
        }
        out.append(line[i]);
        ++i;
    }
    return out;
}

QString htmlToText(QStringView html) {
    QString raw;
    raw.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype tagAt = html.indexOf(u'<', i);
        const qsizetype runEnd = tagAt < 0 ? html.size() : tagAt;
        // Text before the next '<', or the rest when there is none.
        appendTextRun(html.mid(i, runEnd - i), raw);
        if (tagAt < 0)
            break;
        // Comments are skipped up to their "-->", or to the end when never closed.
        if (html.mid(tagAt).startsWith(QLatin1StringView("<!--"))) {
            const qsizetype close = html.indexOf(QLatin1StringView("-->"), tagAt + 4);
            i = close < 0 ? html.size() : close + 3;
            continue;
        }
        const bool markup =
            tagAt + 1 < html.size() && (html[tagAt + 1].isLetter() || html[tagAt + 1] == u'/' ||
                                        html[tagAt + 1] == u'!' || html[tagAt + 1] == u'?');
        // A '<' not followed by a letter, '/', '!' or '?' is written as text: "a < b".
        if (!markup) {
            raw.append(u'<');
            i = tagAt + 1;
            continue;
        }
        const qsizetype end = tagEnd(html, tagAt);
        const QStringView tag = html.mid(tagAt, end - tagAt);
        bool closing = false;
        const QString name = tagName(tag, closing);
        i = end;
        // Script, style and the like are skipped to their closing tag unless written as "<x/>"; a
        // stray closing tag of one adds nothing.
        if (!closing && listed(kDroppedElements, name) && !tag.endsWith(QLatin1StringView("/>")))
            i = afterClosingTag(html, end, name);
        else if (listed(kBlockElements, name))
            raw.append(u'\n');
        else if (name == QLatin1StringView("td") || name == QLatin1StringView("th"))
            raw.append(u' ');
    }
    // Each line is simplified and empty lines dropped: "<p> a </p><p></p><p>b</p>" gives "a\nb".
    QStringList lines;
    for (const QString& line : raw.split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines.append(simple);
    }
    return lines.join(u'\n');
}

QStringList splitSentences(QStringView text) {
    QStringList sentences;
    qsizetype lineStart = 0;
    // <= so the text after the last '\n', even when empty, is split too.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        QStringView line = text.mid(lineStart, lineEnd - lineStart);
        // A "\r\n" line end leaves its '\r' on the line, chopped here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        splitLine(line, sentences);
        lineStart = lineEnd + 1;
    }
    return sentences;
}

bool endsSentence(QStringView text, QStringView following) {
    text = text.trimmed();
    qsizetype runEnd = text.size();
    // Closing marks at the end are passed over; when there were any, the words count as quoted.
    while (runEnd > 0 && isClosing(text[runEnd - 1]))
        --runEnd;
    const bool quoted = runEnd < text.size();
    qsizetype runStart = runEnd;
    while (runStart > 0 && isTerminator(text[runStart - 1]))
        --runStart;
    // No terminator before the closing marks: the text does not end a sentence.
    if (runStart == runEnd)
        return false;
    following = following.trimmed();
    // next is the first non-blank character of what follows, or null when nothing does, as
    // runEndsSentence expects.
    const QChar next = following.isEmpty() ? QChar() : following[0];
    return runEndsSentence(text, runStart, runEnd, quoted, next);
}

} // namespace quillora
