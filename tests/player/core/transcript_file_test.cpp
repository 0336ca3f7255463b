// SPDX-License-Identifier: GPL-3.0-or-later
// Transcript files: found beside a recording, read in their encodings, and bad ones said in one
// line whatever they hold.
#include "player/core/text_decoding.h"
#include "player/core/transcript_file.h"
#include "support/files.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::writeFile;

namespace {

// Tests for loading transcripts from disk. decodeText and loadTranscript are checked across byte
// encodings, the format is chosen by extension or by content, mime types are mapped to formats,
// and findTranscriptFor is checked for the order in which it picks files beside a recording. Bad
// files must give one-line problems. The last two tests feed readTranscript cut-short and mutated
// bytes from one sample per format, and expectSound requires each result to be either a
// well-formed transcript or a single-line problem. kSubtitles holds two SRT cues that mix CJK,
// accented Latin and an em dash, so every encoding has non-ASCII text to get wrong.
const char* const kSubtitles = "1\n00:00:01,000 --> 00:00:02,500\n你好，world — café.\n\n"
                               "2\n00:00:03,000 --> 00:00:04,000\n第二句 second line\n";

// The bytes of UTF-8 text in another encoding, by the C library's converter (not the one the
// program reads with).
QByteArray convertedByIconv(const QByteArray& utf8, const QString& encoding) {
    // Runs the external iconv tool on the bytes. It returns an empty array if iconv fails or takes
    // longer than 10 seconds, and callers assert on that empty result.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), encoding});
    iconv.write(utf8);
    // Closing stdin lets iconv see the end of its input and exit; otherwise waitForFinished would
    // only return at the timeout.
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(10000) || iconv.exitCode() != 0)
        return {};
    return iconv.readAllStandardOutput();
}

TEST(TranscriptFileTest, ReadsEveryEncodingALearnerMeets) {
    QTemporaryDir folder;
    const QByteArray utf8(kSubtitles);
    const QByteArray gb18030 = convertedByIconv(utf8, QStringLiteral("GB18030"));
    // An empty result means iconv is missing or refused the conversion, so the rest of the test
    // would be meaningless.
    ASSERT_FALSE(gb18030.isEmpty()) << "iconv could not convert";
    // 你好 in GB18030, written out, so that the converter above is checked too.
    ASSERT_TRUE(gb18030.contains(QByteArray::fromHex("c4e3bac3")));
    // Each entry gives a file name, its bytes and the encoding name decodeText should report.
    // iconv's explicit UTF-16LE/BE output carries no byte order mark, so one is prepended by hand.
    // A UTF-8 file with a mark still reports plain "UTF-8".
    const std::tuple<const char*, QByteArray, const char*> files[] = {
        {"utf8.srt", utf8, "UTF-8"},
        {"utf8-bom.srt", "\xEF\xBB\xBF" + utf8, "UTF-8"},
        {"utf16le.srt", "\xFF\xFE" + convertedByIconv(utf8, QStringLiteral("UTF-16LE")),
         "UTF-16LE"},
        {"utf16be.srt", "\xFE\xFF" + convertedByIconv(utf8, QStringLiteral("UTF-16BE")),
         "UTF-16BE"},
        {"gb18030.srt", gb18030, "GB18030"},
    };
    for (const auto& [name, bytes, encoding] : files) {
        SCOPED_TRACE(name);
        // Detection is checked on the raw bytes before the file round trip, so a wrong encoding
        // name shows up apart from a wrong text.
        EXPECT_EQ(decodeText(bytes).encoding, QString::fromUtf8(encoding));
        const QString path = folder.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(writeFile(path, bytes));
        const LoadedTranscript loaded = loadTranscript(path);
        ASSERT_TRUE(loaded.ok()) << loaded.problem.toStdString();
        // Both cues must come back identical in every encoding, which shows the mark was dropped
        // and no character was misread.
        EXPECT_EQ(loaded.transcript.texts(),
                  (QStringList{QString::fromUtf8("你好，world — café."),
                               QString::fromUtf8("第二句 second line")}));
    }
}

TEST(TranscriptFileTest, EachFormatByItsExtensionOrItsLook) {
    QTemporaryDir folder;
    // Each entry gives a name, its content, the expected texts and whether the result is timed.
    // Extensions match case-insensitively (b.LRC). Web pages and .txt give untimed sentences. An
    // unknown extension or none (i.subtitles, j) falls back to recognising the content by its
    // WEBVTT header or SRT time arrow.
    const std::tuple<const char*, const char*, QStringList, bool> files[] = {
        {"a.lrc", "[00:01.00]One\n[00:02.00]Two\n", {"One", "Two"}, true},
        {"b.LRC", "[00:01.00]One\n", {"One"}, true},
        {"c.srt", "1\n00:00:01,000 --> 00:00:02,000\nOne\n", {"One"}, true},
        {"d.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nOne\n", {"One"}, true},
        {"e.json",
         R"({"segments": [{"startTime": 1, "endTime": 2, "body": "One."}]})",
         {"One."},
         true},
        {"f.html", "<p>One. Two.</p>", {"One.", "Two."}, false},
        {"g.htm", "<p>One.</p>", {"One."}, false},
        {"h.txt", "One. Two.\nThree", {"One.", "Two.", "Three"}, false},
        {"i.subtitles", "WEBVTT\n\n00:01.000 --> 00:02.000\nSniffed\n", {"Sniffed"}, true},
        {"j", "1\n00:00:01,000 --> 00:00:02,000\nSniffed\n", {"Sniffed"}, true},
    };
    for (const auto& [name, text, texts, timed] : files) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(writeFile(path, text));
        const LoadedTranscript loaded = loadTranscript(path);
        ASSERT_TRUE(loaded.ok()) << loaded.problem.toStdString();
        EXPECT_EQ(loaded.transcript.texts(), texts);
        EXPECT_EQ(loaded.transcript.isTimed(), timed);
    }
}

TEST(TranscriptFileTest, PodcastTranscriptTypes) {
    // Parameters such as charset are ignored and the type is matched case-insensitively; an
    // unrecognised type gives Unknown.
    const std::pair<const char*, TranscriptFormat> types[] = {
        {"application/x-subrip", TranscriptFormat::Srt},
        {"application/srt", TranscriptFormat::Srt},
        {"text/vtt; charset=utf-8", TranscriptFormat::Vtt},
        {"application/json", TranscriptFormat::PodcastJson},
        {"TEXT/HTML", TranscriptFormat::Html},
        {"text/plain", TranscriptFormat::PlainText},
        {"application/octet-stream", TranscriptFormat::Unknown},
    };
    for (const auto& [type, format] : types)
        EXPECT_EQ(transcriptFormatForMimeType(QString::fromUtf8(type)), format) << type;
}

TEST(TranscriptFileTest, FindsTheTranscriptBesideARecording) {
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("lesson 3.mp3"));
    // Decoys that must never be chosen: a different stem (lesson.lrc, lesson 3.extra.lrc), a stem
    // differing only in case, a non-transcript .doc, a dictation file named after the full
    // recording name, and the recording itself.
    for (const char* name : {"lesson 3.mp3", "lesson 3.TXT", "lesson 3.Srt", "lesson 3.vtt",
                             "lesson 3.extra.lrc", "lesson.lrc", "Lesson 3.lrc", "lesson 3.doc",
                             "lesson 3.json", "lesson 3.html", "lesson 3.mp3.dictation.json"})
        ASSERT_TRUE(writeFile(folder.filePath(QString::fromUtf8(name)), "x"));
    // A folder is no transcript, whatever its name.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("lesson 3.lrc")));
    // Each step deletes the previous winner and names the next expected pick. This fixes the order
    // as srt, vtt, txt, json, html, and then nothing. The lrc name is only a folder, so it is
    // never picked.
    const std::pair<const char*, const char*> steps[] = {
        {nullptr, "lesson 3.Srt"},
        {"lesson 3.Srt", "lesson 3.vtt"},
        {"lesson 3.vtt", "lesson 3.TXT"},
        // A podcast episode's transcript as the feed named it.
        {"lesson 3.TXT", "lesson 3.json"},
        {"lesson 3.json", "lesson 3.html"},
        {"lesson 3.html", ""},
    };
    for (const auto& [removed, found] : steps) {
        if (removed) {
            ASSERT_TRUE(QFile::remove(folder.filePath(QString::fromUtf8(removed))));
        }
        SCOPED_TRACE(found);
        // An empty expected name stands for an empty QString, the result once no candidate is
        // left.
        const QString expected = *found ? folder.filePath(QString::fromUtf8(found)) : QString();
        EXPECT_EQ(findTranscriptFor(recording), expected);
    }
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("lesson 3.lrc.lrc")), "x"));
    // For a stem that itself contains a dot, only the last suffix is swapped: a.b.ogg finds
    // a.b.lrc.
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("a.b.ogg")), "x"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("a.b.lrc")), "x"));
    EXPECT_EQ(findTranscriptFor(folder.filePath(QStringLiteral("a.b.ogg"))),
              folder.filePath(QStringLiteral("a.b.lrc")));
}

// A failed load must have an empty transcript and no newline. Its problem must begin with the
// fixed prefix filled in with the bare file name given here, not the full path.
void expectOneLineProblem(const LoadedTranscript& loaded, const QString& name) {
    EXPECT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.transcript.isEmpty());
    EXPECT_TRUE(loaded.problem.startsWith(QStringLiteral("无法读取字幕文件 %1：").arg(name)))
        << loaded.problem.toStdString();
    EXPECT_FALSE(loaded.problem.contains(u'\n'));
}

TEST(TranscriptFileTest, ABadFileIsNamedInOneLine) {
    QTemporaryDir folder;
    // One byte over kLargestTranscriptBytes, so the size check rejects it whatever the content.
    QByteArray large(kLargestTranscriptBytes + 1, 'a');
    // Binary bytes followed by 200 zero bytes must be refused as not text.
    QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    picture.append(200, '\0');
    // Six hundred bytes alternating control characters 1 to 8 with 'x'. They are valid ASCII, yet
    // they are still expected to be refused as not text.
    QByteArray controls;
    for (int i = 0; i < 300; ++i)
        controls.append(static_cast<char>(1 + i % 8)).append('x');
    // Each entry gives a file name, bytes and a reason substring. The empty file gets the SRT "no
    // readable times" message, so empty input reaches the parser instead of failing earlier. The
    // vtt bytes have an FF FE pair that is not at the start, and they must fail encoding
    // detection.
    const std::tuple<const char*, QByteArray, const char*> files[] = {
        {"empty.srt", "", "没有可读的字幕时间"},
        {"large.srt", large, "文件超过 5 MB"},
        {"picture.lrc", picture, "不是文本文件"},
        {"controls.txt", controls, "不是文本文件"},
        {"neither.vtt", "\x80\x80\xff\xfe\x41", "无法识别文字编码"},
        {"broken.json", "{\"segments\": [", "JSON 格式有误"},
    };
    for (const auto& [name, bytes, reason] : files) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(writeFile(path, bytes));
        const LoadedTranscript loaded = loadTranscript(path);
        expectOneLineProblem(loaded, QString::fromUtf8(name));
        EXPECT_TRUE(loaded.problem.contains(QString::fromUtf8(reason)))
            << loaded.problem.toStdString();
    }
    const LoadedTranscript missing = loadTranscript(folder.filePath(QStringLiteral("gone.lrc")));
    expectOneLineProblem(missing, QStringLiteral("gone.lrc"));
    EXPECT_TRUE(missing.problem.contains(QStringLiteral("文件不存在")));
    // A directory named like a subtitle file must also fail in one line; only the shape of the
    // message is checked, not its reason.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.srt")));
    const LoadedTranscript directory =
        loadTranscript(folder.filePath(QStringLiteral("folder.srt")));
    expectOneLineProblem(directory, QStringLiteral("folder.srt"));
}

// Whatever a reader returns is either a usable transcript or one line saying why not.
void expectSound(const LoadedTranscript& loaded) {
    if (!loaded.ok()) {
        // The fuzz tests below always pass "x" as the name, so that is the name the prefix must
        // carry.
        expectOneLineProblem(loaded, QStringLiteral("x"));
        return;
    }
    const QVector<Cue>& cues = loaded.transcript.cues();
    // A usable result needs at least one cue, and every cue needs non-blank text.
    ASSERT_FALSE(cues.isEmpty());
    for (int i = 0; i < cues.size(); ++i) {
        EXPECT_FALSE(cues[i].text.trimmed().isEmpty());
        // For an untimed transcript only the text is checked.
        if (!loaded.transcript.isTimed())
            continue;
        EXPECT_GE(cues[i].startMs, 0);
        if (i > 0) {
            // Starts must never decrease, so cues come out sorted even when the input is not.
            EXPECT_LE(cues[i - 1].startMs, cues[i].startMs);
        }
        // The last cue is exempt from end ≥ start, because a last cue may have no known end
        // (kUnknownEndMs in the parser tests).
        if (i + 1 < cues.size()) {
            EXPECT_GE(cues[i].endMs, cues[i].startMs);
        }
    }
}

// One seed input and the format it is declared as, for the fuzz tests.
struct Sample {
    TranscriptFormat format;
    QByteArray bytes;
};

QVector<Sample> samples() {
    // Each sample packs its format's harder features: LRC headers, an offset, two times on one
    // line, a word tag and an empty-time line; a VTT note, cue id, settings, voice, entity and
    // class; JSON segments that join into one sentence; a styled page; and plain text with
    // abbreviations and a decimal.
    return {
        {TranscriptFormat::Lrc, "[ti:T]\n[offset:+100]\n[00:01.00][00:09.50]<00:01.20>One "
                                "two\n[00:03.5]Three\n[00:04.00]\n"},
        {TranscriptFormat::Srt, kSubtitles},
        {TranscriptFormat::Vtt,
         "WEBVTT\n\nNOTE n\n\nid\n00:01.000 --> 00:02.000 align:start\n<v A>One &amp; two</v>\n\n"
         "00:00:03.000 --> 00:00:04.000\n<c.x>Three</c>\n"},
        {TranscriptFormat::PodcastJson,
         R"({"version":"1.0.0","segments":[{"speaker":"A","startTime":0.5,"endTime":0.9,)"
         R"("body":"Good"},{"speaker":"A","startTime":0.9,"endTime":1.4,"body":"day."}]})"},
        {TranscriptFormat::Html, "<html><head><style>x</style></head><p>One. Two &amp; three.</p>"},
        {TranscriptFormat::PlainText, "Mr. Smith came. He left at 3.5 p.m. today!\nBye"},
    };
}

TEST(TranscriptFileTest, CutShortAtEveryByteStillReadsOrSaysWhy) {
    for (const Sample& sample : samples()) {
        // Every prefix from empty to whole is read twice, once under its real format and once
        // under Unknown. This way half headers, cut tags and unfinished times all pass through
        // both the parser and the content check.
        for (qsizetype length = 0; length <= sample.bytes.size(); ++length) {
            SCOPED_TRACE(sample.bytes.left(length).toStdString());
            expectSound(
                readTranscript(sample.bytes.left(length), sample.format, QStringLiteral("x")));
            expectSound(readTranscript(sample.bytes.left(length), TranscriptFormat::Unknown,
                                       QStringLiteral("x")));
        }
    }
}

TEST(TranscriptFileTest, GarbageStillReadsOrSaysWhy) {
    // A fixed seed makes each run mutate the same bytes, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    // Format punctuation, digits, the WEBVTT letters, a GB18030 lead pair taken from the check
    // above, and FF and 80, which can never start a UTF-8 character.
    const QByteArray alphabet("[]<>:.,-> 0123456789\n\r{}\"&;#abcWEBVTT\xC4\xE3\xFF\x80");
    for (const Sample& sample : samples()) {
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = sample.bytes;
            // bounded(6) yields 0 to 5, so each round makes 1 to 6 single-byte substitutions.
            const int changes = 1 + random.bounded(6);
            // The emptiness guard keeps bounded from being called with a zero bound.
            for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
                const int at = random.bounded(static_cast<int>(bytes.size()));
                bytes[at] = alphabet[random.bounded(static_cast<int>(alphabet.size()))];
            }
            expectSound(readTranscript(bytes, sample.format, QStringLiteral("x")));
        }
    }
    // Second phase: buffers of 0 to 599 bytes, where about one byte in three is fully random and
    // the rest come from the alphabet. Each buffer is read under every format and under Unknown.
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(random.bounded(600), '\0');
        for (char& byte : bytes)
            byte = random.bounded(3) == 0
                       ? static_cast<char>(random.bounded(256))
                       : alphabet[random.bounded(static_cast<int>(alphabet.size()))];
        for (TranscriptFormat format :
             {TranscriptFormat::Lrc, TranscriptFormat::Srt, TranscriptFormat::Vtt,
              TranscriptFormat::PodcastJson, TranscriptFormat::Html, TranscriptFormat::PlainText,
              TranscriptFormat::Unknown})
            expectSound(readTranscript(bytes, format, QStringLiteral("x")));
    }
}

} // namespace
