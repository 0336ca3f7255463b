// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillora;

// For every hostile title, safeNamePart must give a non-empty part of at most 100 UTF-8 bytes. The
// part must have no leading dot, no outer spaces, no trailing dot, no slash or backslash, and no
// control or format character. The same titles then build a full episode path, which must be
// created as a real file under the root.
TEST(PodcastPathsTest, HostileTitlesMakeNamesThatStayInTheirFolder) {
    const QString hostile[] = {
        "../../../etc/passwd",
        "/etc/passwd",
        "..",
        ".",
        "...",
        ".hidden",
        "a/b\\c",
        "con:tr*ol?\"<>|",
        QString::fromUtf8("\x01\x1f\x7f tab\there\nnew line"),
        QString::fromUtf8("RLO \u202e3pm.exe zero\u200bwidth"),
        "   ",
        "",
        " .. / .. / x ",
        QString(300, QChar(0x6C49)), // 汉: 3 bytes each in UTF-8
        QString::fromUtf8("😀").repeated(100),
        QStringLiteral("a") + QString(200, QLatin1Char(' ')) + QStringLiteral("b"),
    };
    QTemporaryDir root;
    const QDateTime date(QDate(2024, 6, 30), QTime(23, 30), QTimeZone::utc());
    for (const QString& title : hostile) {
        SCOPED_TRACE(title.toStdString());
        const QString part = safeNamePart(title, 100);
        EXPECT_FALSE(part.isEmpty());
        // A worked example: 300 characters of 3 bytes each make 900 bytes, so the part keeps at
        // most 33 of them (99 bytes). 100 four-byte emoji keep at most 25.
        EXPECT_LE(part.toUtf8().size(), 100);
        EXPECT_FALSE(part.startsWith('.'));
        EXPECT_FALSE(part.startsWith(' ') || part.endsWith(' ') || part.endsWith('.'));
        // A lone surrogate does not survive encoding to UTF-8, so the round trip changes the
        // string whenever an emoji's surrogate pair was split.
        EXPECT_EQ(QString::fromUtf8(part.toUtf8()), part); // never half a character
        for (const QChar c : part) {
            EXPECT_NE(c, '/');
            EXPECT_NE(c, '\\');
            EXPECT_NE(c.category(), QChar::Other_Control);
            EXPECT_NE(c.category(), QChar::Other_Format);
        }

        // The whole path of an episode of a feed with that title: a real file inside the root.
        const QString folder = feedFolderName(title);
        // Even with the .mp3.part ending, the file name must fit in 255 bytes.
        const QString name = episodeBaseName(date, title) + QStringLiteral(".mp3.part");
        EXPECT_LE(name.toUtf8().size(), 255);
        const QString path = pathInside(root.path(), folder + '/' + name);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.close();
        // Canonical paths resolve .. and links. The file's grandparent being the root proves the
        // feed folder sits directly inside it.
        EXPECT_EQ(QFileInfo(QFileInfo(path).canonicalPath()).canonicalPath(),
                  QFileInfo(root.path()).canonicalFilePath());
        EXPECT_TRUE(name.startsWith("2024-06-30 "));
    }
}

// pathInside joins the relative path to the root after resolving . and .. segments. It returns an
// empty string when the result is absolute, empty, the root itself, or outside the root. For
// example, "Feed/../Other/x.mp3" resolves to "/data/播客/Other/x.mp3", while "Feed/../../x.mp3"
// climbs above the root and is refused.
TEST(PodcastPathsTest, OnlyPathsInsideTheFolderAreGiven) {
    const std::pair<QString, bool> cases[] = {
        {"Feed/2024-01-01 One.mp3", true},
        {"Feed/../Other/x.mp3", true},
        {"../x.mp3", false},
        {"Feed/../../x.mp3", false},
        {"/etc/passwd", false},
        {"", false},
        {".", false},
        {"Feed/./x", true},
    };
    for (const auto& [relative, inside] : cases)
        EXPECT_EQ(!pathInside("/data/播客", relative).isEmpty(), inside) << relative.toStdString();
    EXPECT_EQ(pathInside("/data/播客", "Feed/../Other/x.mp3"), "/data/播客/Other/x.mp3");
}

// The sound extension comes first from the MIME type, matched case-insensitively with parameters
// ignored. Failing that, it comes from the address suffix with the query dropped. It falls back to
// mp3 when neither names a known audio kind, and octet-stream defers to the address. Transcript
// extensions follow the same order but give an empty string when nothing matches, and .htm maps to
// html.
TEST(PodcastPathsTest, ExtensionsComeFromTheTypeThenTheAddress) {
    struct Case {
        QString type;
        QString url;
        QString sound;
        QString transcript;
    };
    const Case cases[] = {
        {"audio/mpeg", "https://x/a", "mp3", ""},
        {"audio/x-m4a", "https://x/a.mp3", "m4a", ""},
        {"AUDIO/OGG; codecs=opus", "https://x/a", "ogg", ""},
        {"", "https://x/a.OPUS?token=1", "opus", ""},
        {"", "https://x/a.exe", "mp3", ""},
        {"application/octet-stream", "https://x/a.flac", "flac", ""},
        {"text/vtt", "https://x/t", "mp3", "vtt"},
        {"application/x-subrip", "https://x/t", "mp3", "srt"},
        {"application/srt", "https://x/t", "mp3", "srt"},
        {"application/json", "https://x/t", "mp3", "json"},
        {"text/html; charset=utf-8", "https://x/t", "mp3", "html"},
        {"text/plain", "https://x/t", "mp3", "txt"},
        {"", "https://x/t.htm", "mp3", "html"},
        {"", "https://x/t.pdf", "mp3", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(soundExtension(c.type, c.url), c.sound)
            << c.type.toStdString() << c.url.toStdString();
        EXPECT_EQ(transcriptExtension(c.type, c.url), c.transcript)
            << c.type.toStdString() << c.url.toStdString();
    }
}
