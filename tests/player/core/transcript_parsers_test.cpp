// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript formats read from text, and the text rules under them: markup, character
// references and sentences.
#include "player/core/transcript_parsers.h"
#include "player/core/transcript_text.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Tests for the transcript parsers and the text rules under them. parseClockTime turns clock
// strings into milliseconds. parseLrc, parseSrt, parseVtt and parsePodcastJson yield timed cues;
// cuesOf flattens them into Expected, and expectCues compares them field by field. parsePlainText
// and parseHtml yield untimed sentences through splitSentences and htmlToText. Every parser
// reports failure as an empty transcript plus a reason substring. The last tests pin down
// splitSentences, endsSentence, htmlToText, stripInlineTags and decodeEntities directly. speaker
// defaults to empty, so cases without voices may leave it out.
struct Expected {
    qint64 startMs;
    qint64 endMs;
    QString text;
    QString speaker = {};
};

// Copies each Cue into an Expected, so the comparison needs no equality on Cue itself.
QVector<Expected> cuesOf(const Transcript& transcript) {
    QVector<Expected> cues;
    for (const Cue& cue : transcript.cues())
        cues.append(Expected{cue.startMs, cue.endMs, cue.text, cue.speaker});
    return cues;
}

// The problem must be empty and the transcript timed. The count is checked with ASSERT, so the
// indexed loop below cannot overrun.
void expectCues(const ParsedTranscript& parsed, const QVector<Expected>& expected) {
    ASSERT_TRUE(parsed.problem.isEmpty()) << parsed.problem.toStdString();
    EXPECT_TRUE(parsed.transcript.isTimed());
    const QVector<Expected> cues = cuesOf(parsed.transcript);
    ASSERT_EQ(cues.size(), expected.size());
    for (int i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cues[i].startMs, expected[i].startMs);
        EXPECT_EQ(cues[i].endMs, expected[i].endMs);
        EXPECT_EQ(cues[i].text, expected[i].text);
        EXPECT_EQ(cues[i].speaker, expected[i].speaker);
    }
}

// A traced case name, the input text and the cues it must yield.
struct Case {
    const char* name;
    const char* text;
    QVector<Expected> cues;
};

TEST(TranscriptParsersTest, ClockTimes) {
    // Comma and full stop both separate the fraction. Example: 01:02:03,450 = 3,600,000 + 120,000
    // + 3,000 + 450 = 3,723,450 ms. ".4" is tenths (400 ms) and ".1234" gives 123 ms. Two fields
    // mean minutes:seconds with no cap on minutes (123 × 60,000 = 7,380,000). Seconds of 60,
    // minutes of 60 when hours are present, a single field, four fields, a negative fraction,
    // empty text and an oversized leading field are all rejected.
    const std::pair<const char*, std::optional<qint64>> times[] = {
        {"01:02:03,450", 3'723'450},
        {"02:03.450", 123'450},
        {"2:03.4", 123'400},
        {"00:00:01.5", 1500},
        {"00:07", 7000},
        {"123:00.00", 7'380'000},
        {"0:00:00.1234", 123},
        {"1:60.000", {}},
        {"1:60:00.000", {}},
        {"aa:bb.ccc", {}},
        {"12", {}},
        {"1:2:3:4", {}},
        {"00:01.-5", {}},
        {"", {}},
        {"99999999999:00", {}},
    };
    for (const auto& [text, expected] : times) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseClockTime(QString::fromUtf8(text)), expected);
    }
}

TEST(TranscriptParsersTest, Lyrics) {
    // A positive offset is subtracted: 1.50 s − 0.5 s = 1000 and 4.00 s − 0.5 s = 3500. Each cue
    // ends where the next starts, and the last gets kUnknownEndMs. Two times on one line give two
    // cues, which are then sorted. In the third case the untimed line is dropped and −250 adds 250
    // ms. [00:01:20] reads as 1.20 s, giving 1450, and word tags vanish. The empty [00:03.000]
    // line ends the cue before it at 3250 and yields none. Spaces are collapsed. Brackets that are
    // not times stay as text.
    const Case cases[] = {
        {"header and offset: a positive offset shows the lines earlier",
         "[ti:Daily English]\n[ar:Anna Lee]\n[by:someone]\n[offset:+500]\n"
         "[00:01.50]Good morning.\n[00:04.00]How are you?\n",
         {{1000, 3500, "Good morning."}, {3500, kUnknownEndMs, "How are you?"}}},
        {"several times on a line, out of order",
         "[00:10.00][00:02.00]Chorus line\r\n[00:05.5]Verse\r\n",
         {{2000, 5500, "Chorus line"},
          {5500, 10000, "Verse"},
          {10000, kUnknownEndMs, "Chorus line"}}},
        {"word tags, untimed lines, an empty line ending the one before, hundredths after a colon",
         "Lesson 3\n[offset:-250]\n[00:01:20]<00:01.20>Hello <00:01.60>world\n[00:03.000]\n"
         "[00:05.25]  Bye   now \n",
         {{1450, 3250, "Hello world"}, {5500, kUnknownEndMs, "Bye now"}}},
        {"brackets in the words stay",
         "[00:01.00][Music] Intro\n[00:02.00]a [b] c\n",
         {{1000, 2000, "[Music] Intro"}, {2000, kUnknownEndMs, "a [b] c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCues(parseLrc(QString::fromUtf8(c.text)), c.cues);
    }
    // The ti and ar headers fill title and artist.
    const ParsedTranscript parsed = parseLrc(QString::fromUtf8(cases[0].text));
    EXPECT_EQ(parsed.transcript.title, "Daily English");
    EXPECT_EQ(parsed.transcript.artist, "Anna Lee");
}

TEST(TranscriptParsersTest, SubRip) {
    // Text lines join with one space. Markup tags and {\an...} overrides are removed, and
    // coordinates after the times are ignored. A number line directly after text starts a new
    // block. A block without text yields no cue, cues are sorted by start, a lone '<' stays, and a
    // block whose time line fails is dropped along with its text.
    const Case cases[] = {
        {"numbered blocks, lines joined, tags and overrides stripped, coordinates ignored",
         "1\n00:00:01,000 --> 00:00:03,500\n<i>Hello</i> there,\n{\\an8}my friend.\n\n"
         "2\n00:00:04,000 --> 00:00:06,000 X1:40 X2:600 Y1:20 Y2:50\n"
         "<font color=\"#ffff00\">Bye</font> <b>now</b>.\n",
         {{1000, 3500, "Hello there, my friend."}, {4000, 6000, "Bye now."}}},
        {"CRLF, no blank line before a number, full stops in times, empty blocks, out of order",
         "1\r\n00:00:05.000 --> 00:00:06.000\r\nSecond\r\n2\r\n00:00:01,000 --> 00:00:02,000\r\n"
         "First\r\n\r\n3\r\n00:00:07,000 --> 00:00:08,000\r\n\r\n",
         {{1000, 2000, "First"}, {5000, 6000, "Second"}}},
        {"a lone '<' is text, a bad time line is skipped",
         "1\n00:00:01,000 --> 00:00:02,000\nif a < b then\n\n2\n00:00:xx,000 --> 00:00:04,000\n"
         "lost\n",
         {{1000, 2000, "if a < b then"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCues(parseSrt(QString::fromUtf8(c.text)), c.cues);
    }
}

TEST(TranscriptParsersTest, WebVtt) {
    // The header text, metadata and the NOTE, STYLE and REGION blocks yield nothing. Cue ids and
    // settings are ignored. A voice tag sets the speaker with its class dropped (Bob Smith), and
    // the header is optional. Entities are decoded, &nbsp; becomes a plain space, and inline
    // timestamps disappear. A block without an arrow line is skipped.
    const Case cases[] = {
        {"header, note, style, region, ids, settings, voices, classes, timestamps, references",
         "WEBVTT - Lesson 1\nKind: captions\n\nNOTE This is a note\nthat spans lines\n\n"
         "STYLE\n::cue { color: yellow }\n\nREGION\nid:fred\n\n"
         "intro\n00:01.000 --> 00:04.000 align:start position:10%\n"
         "<v Anna>Tom &amp; Jerry</v> say &lt;hi&gt;&nbsp;there\n\n"
         "00:00:05.500 --> 00:00:07.250\n<v.loud Bob Smith>Yes.</v> <c.yellow>Really</c>\n"
         "<00:06.000>sure &#8212; &#x27;quite&#x27;\n",
         {{1000, 4000, "Tom & Jerry say <hi> there", "Anna"},
          {5500, 7250, "Yes. Really sure \u2014 'quite'", "Bob Smith"}}},
        {"no header, CRLF, a block without times skipped",
         "00:01.000 --> 00:02.000\r\nOne\r\n\r\njust words\r\nmore words\r\n\r\n"
         "2\r\n00:03.000 --> 00:04.000 line:0\r\nTwo\r\n",
         {{1000, 2000, "One"}, {3000, 4000, "Two"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCues(parseVtt(QString::fromUtf8(c.text)), c.cues);
    }
}

TEST(TranscriptParsersTest, PodcastSegmentsJoinIntoSentences) {
    const char* json = R"({"version": "1.0.0", "segments": [
        {"speaker": "Anna", "startTime": 0.5, "endTime": 0.9, "body": "Good"},
        {"speaker": "Anna", "startTime": 0.9, "endTime": 1.4, "body": "morning"},
        {"speaker": "Anna", "startTime": 1.4, "endTime": 1.5, "body": "."},
        {"speaker": "Anna", "startTime": 1.6, "endTime": 2.0, "body": "Mr."},
        {"speaker": "Anna", "startTime": 2.0, "endTime": 2.5, "body": "Smith!"},
        {"speaker": "Bob", "startTime": 2.7, "endTime": 3.0, "body": "Hi"},
        {"speaker": "Anna", "startTime": 3.1, "endTime": 3.5, "body": "How"},
        {"speaker": "Anna", "startTime": 3.5, "endTime": 3.8, "body": "are"},
        {"speaker": "Anna", "startTime": 6.0, "endTime": 6.5, "body": "you"},
        {"speaker": "Anna", "startTime": "10", "endTime": "12.25", "body": "A whole sentence."},
        {"speaker": "Anna", "startTime": 12.25, "endTime": 14, "body": " Another one. "},
        {"speaker": "Anna", "startTime": 15, "body": "no end given"},
        {"speaker": "Anna", "startTime": -3, "endTime": 1, "body": "a broken time"},
        {"speaker": "Anna", "startTime": 16, "endTime": 17, "body": ""}
    ]})";
    // Segments join until a sentence ends. A lone "." attaches without a space, and "Mr." does not
    // end. A change of speaker ends the cue. The gap from 3.8 to 6.0 splits "How are" from "you".
    // A joined cue runs from its first start to its last end. String times are read as numbers and
    // bodies are trimmed. A missing end gives kUnknownEndMs, while a negative start or an empty
    // body drops the segment.
    expectCues(parsePodcastJson(QString::fromUtf8(json)),
               {{500, 1500, "Good morning.", "Anna"},
                {1600, 2500, "Mr. Smith!", "Anna"},
                {2700, 3000, "Hi", "Bob"},
                {3100, 3800, "How are", "Anna"},
                {6000, 6500, "you", "Anna"},
                {10000, 12250, "A whole sentence.", "Anna"},
                {12250, 14000, "Another one.", "Anna"},
                {15000, kUnknownEndMs, "no end given", "Anna"}});
}

TEST(TranscriptParsersTest, AJoinedSentenceEndsAfterTwentySeconds) {
    QString json = QStringLiteral(R"({"segments": [)");
    // Sixty back-to-back one-second segments with no punctuation. Cuts every 20 s give 3 cues, and
    // the second starts at 20,000 ms.
    for (int i = 0; i < 60; ++i)
        json += QStringLiteral(R"(%1{"startTime": %2, "endTime": %3, "body": "word"})")
                    .arg(i == 0 ? "" : ",")
                    .arg(i)
                    .arg(i + 1);
    json += QStringLiteral("]}");
    const ParsedTranscript parsed = parsePodcastJson(json);
    ASSERT_TRUE(parsed.problem.isEmpty());
    ASSERT_EQ(parsed.transcript.size(), 3);
    EXPECT_EQ(parsed.transcript.cues()[1].startMs, 20000);
}

TEST(TranscriptParsersTest, TextsWithoutTimesBecomeSentences) {
    // A line break ends a sentence even without a stop, so "Fine, thanks" stands alone.
    const ParsedTranscript plain =
        parsePlainText(QStringLiteral("Hello there. How are you?\nFine, thanks"));
    ASSERT_TRUE(plain.problem.isEmpty());
    EXPECT_FALSE(plain.transcript.isTimed());
    EXPECT_EQ(plain.transcript.texts(),
              (QStringList{"Hello there.", "How are you?", "Fine, thanks"}));
    // Script content is not text, so "Three." is missing.
    const ParsedTranscript page =
        parseHtml(QStringLiteral("<p>One. Two.</p><script>Three.</script><p>Four</p>"));
    EXPECT_EQ(page.transcript.texts(), (QStringList{"One.", "Two.", "Four"}));
}

TEST(TranscriptParsersTest, TextsWithoutCuesSayWhy) {
    // Each case gives a parser, its input and a reason substring. LRC lines with empty times still
    // count as having no timed lines. A time inside a NOTE is no cue. A JSON array at the top
    // level is not a podcast transcript.
    const std::tuple<const char*, ParsedTranscript (*)(QStringView), const char*, const char*>
        cases[] = {
            {"lyrics without times", parseLrc, "[ti:x]\njust words\n", "没有带时间标签"},
            {"lyrics with only empty times", parseLrc, "[00:01.00]\n[00:02.00]", "没有带时间标签"},
            {"subtitles without times", parseSrt, "1\nhello\n", "没有可读的字幕时间"},
            {"subtitles with empty blocks", parseSrt, "1\n00:00:01,000 --> 00:00:02,000\n\n",
             "没有可读的字幕时间"},
            {"WebVTT with a note only", parseVtt, "WEBVTT\n\nNOTE 00:01.000 --> 00:02.000\n",
             "没有可读的字幕时间"},
            {"broken JSON", parsePodcastJson, "{\"segments\": [", "JSON 格式有误"},
            {"JSON of something else", parsePodcastJson, "[1, 2]", "不是播客字幕"},
            {"JSON segments without text", parsePodcastJson, "{\"segments\": [{\"startTime\": 1}]}",
             "没有文字"},
            {"a text of signs", parsePlainText, "***\n\n-- ...", "没有文字"},
            {"a page without text", parseHtml, "<html><head><title>T</title></head></html>",
             "没有文字"},
        };
    for (const auto& [name, parse, text, reason] : cases) {
        SCOPED_TRACE(name);
        const ParsedTranscript parsed = parse(QString::fromUtf8(text));
        EXPECT_TRUE(parsed.transcript.isEmpty());
        EXPECT_TRUE(parsed.problem.contains(QString::fromUtf8(reason)))
            << parsed.problem.toStdString();
    }
}

// --- text rules -------------------------------------------------------------------------------

TEST(TranscriptTextTest, Sentences) {
    // Abbreviations (Mr., Dr., e.g., p.m., U.S.), initials and decimals do not split. "No." stays
    // joined before a digit but splits before a capital. An ellipsis splits before a capital, and
    // "?!" stays whole. Closing quotes and brackets stay with their sentence. Line breaks split,
    // runs of spaces collapse, and the CJK full stops split without a following space. Text made
    // only of signs gives an empty list.
    const std::pair<const char*, QStringList> cases[] = {
        {"Mr. Smith went to Washington. He arrived at 3.5 p.m. on Monday! Did he? Yes.",
         {"Mr. Smith went to Washington.", "He arrived at 3.5 p.m. on Monday!", "Did he?", "Yes."}},
        {"Dr. Brown likes fruit, e.g. apples. I.e. not pears.",
         {"Dr. Brown likes fruit, e.g. apples.", "I.e. not pears."}},
        {"J. K. Rowling wrote it. So did I. Then we left.",
         {"J. K. Rowling wrote it.", "So did I.", "Then we left."}},
        {"The U.S. economy grew 1.5%. U.S. officials met.",
         {"The U.S. economy grew 1.5%.", "U.S. officials met."}},
        {"No. 5 is mine. No. I said no.", {"No. 5 is mine.", "No.", "I said no."}},
        {"Well... maybe not. Wait\u2026 Really?!",
         {"Well... maybe not.", "Wait\u2026", "Really?!"}},
        {"\"Stop!\" he said. (He meant it.) Fine",
         {"\"Stop!\" he said.", "(He meant it.)", "Fine"}},
        {"Line one without a stop\r\nLine   two. And more\n\n",
         {"Line one without a stop", "Line two.", "And more"}},
        {"\u4F60\u597D\u3002\u6211\u5F88\u597D\uFF01OK",
         {"\u4F60\u597D\u3002", "\u6211\u5F88\u597D\uFF01", "OK"}},
        {"***\n\n-- ...", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(splitSentences(QString::fromUtf8(text)), expected);
    }
}

TEST(TranscriptTextTest, WhereJoinedWordsEndASentence) {
    // Each case gives the text so far, the following piece and whether a sentence ends between
    // them. An abbreviation ends one only before a capital or at the end of input (an empty
    // following piece). A closing quote after "?" keeps the sentence going before a lowercase
    // word, but a bare "?" ends it. Empty text never ends one.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Good morning.", "How", true}, {"Good morning", ".", false}, {"Hello Mr.", "Smith", false},
        {"at 5 p.m.", "and", false},    {"at 5 p.m.", "Then", true},  {"at 5 p.m.", "", true},
        {"Really?\"", "she", false},    {"Really?", "she", true},     {"", "Anything", false},
    };
    for (const auto& [text, following, ends] : cases) {
        SCOPED_TRACE(std::string(text) + " | " + following);
        EXPECT_EQ(endsSentence(QString::fromUtf8(text), QString::fromUtf8(following)), ends);
    }
}

TEST(TranscriptTextTest, WebPagesBecomeLinesOfText) {
    const char* page =
        "<!DOCTYPE html><html><head><title>Ep 1</title><style>p { color: red }</style>"
        "<script>var a = \"<p>not text</p>\";</script></head>\n"
        "<body><!-- a <p>comment</p> --><h1>Episode&nbsp;1</h1><p class=\"x > y\">Hello "
        "<b>there</b>,\n   friend.</p><div>Line<br/>Break &amp; more</div>"
        "<ul><li>One</li><li>Two</li></ul><table><tr><td>a</td><td>b</td></tr></table>"
        "<p>a &lt; b &#8212; c &#x27;d&#x27; &unknown; 3 < 4</p></body></html>";
    // The head, title, style, script and comments all vanish, and a '>' inside a quoted attribute
    // does not close the tag. Block elements and <br> give separate lines, while inline tags and
    // table cells join with spaces. Entities are decoded, but an unknown entity and a bare '<'
    // stay as written.
    EXPECT_EQ(htmlToText(QString::fromUtf8(page)),
              QString::fromUtf8("Episode 1\nHello there, friend.\nLine\nBreak & more\nOne\nTwo\n"
                                "a b\na < b \u2014 c 'd' &unknown; 3 < 4"));
}

TEST(TranscriptTextTest, InlineTagsAndReferences) {
    // Only whole tags and backslash overrides go. A '<' with a space after it, an unclosed tag and
    // braces without a backslash stay as text.
    const std::pair<const char*, const char*> stripped[] = {
        {"<i>Hi</i> <b>there</b>", "Hi there"},
        {"{\\an8}<font color=\"red\">Up</font>", "Up"},
        {"<v.loud Bob>Yes</v><00:01.000>!", "Yes!"},
        {"a < b and c > d", "a < b and c > d"},
        {"unclosed <i", "unclosed <i"},
        {"{not an override}", "{not an override}"},
    };
    for (const auto& [line, expected] : stripped)
        EXPECT_EQ(stripInlineTags(QString::fromUtf8(line)), QString::fromUtf8(expected)) << line;
    // &nbsp; becomes a plain space and &lrm; leaves nothing. Numeric references work in decimal
    // and in either hex case. Code point zero, a surrogate, 1,114,112 (one past the last code
    // point), a missing semicolon, and unknown or overlong names are all left as written.
    const std::pair<const char*, const char*> decoded[] = {
        {"Tom &amp; Jerry &lt;3&gt;", "Tom & Jerry <3>"},
        {"&quot;&apos;&nbsp;&hellip;&lrm;", "\"' \u2026"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#0; &#xD800; &#1114112; &amp", "&#0; &#xD800; &#1114112; &amp"},
        {"AT&T; &verylongname12345;", "AT&T; &verylongname12345;"},
    };
    for (const auto& [text, expected] : decoded)
        EXPECT_EQ(decodeEntities(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

} // namespace
