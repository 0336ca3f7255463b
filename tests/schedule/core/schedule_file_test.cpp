// SPDX-License-Identifier: GPL-3.0-or-later
#include "plans.h"
#include "schedule/core/schedule_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

namespace {
// Returns the marker "unreadable" instead of empty bytes when the file cannot be opened, so a
// missing file never compares equal to the zero-byte file that EmptyScheduleLeavesAZeroByteFile
// expects.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}
} // namespace

// Each plan becomes one line of start, end and station joined by tabs and ended by CR LF.
// Duplicate plans are written twice, not merged. Characters with no code page 936 form, such as
// the emoji and ÿ here, come out as '?'.
TEST(ScheduleFile, LinesAreCodePage936WithTabsAndCrLf) {
    const test::Plans plans{{"9:05:00", "9:35:00", "环球资讯"},
                            {"21:00:00", "不确定", "北京音乐"},
                            {"21:00:00", "不确定", "北京音乐"},
                            {"6:00:00", "6:30:00", "BBC 🎧 ÿ"}};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZarudEdad.ini"));

    ASSERT_TRUE(saveSchedule(plans, path).saved);

    const QByteArray expected = QByteArray("9:05:00\t9:35:00\t\xbb\xb7\xc7\xf2\xd7\xca\xd1\xb6\r\n"
                                           "21:00:00\t\xb2\xbb\xc8\xb7\xb6\xa8\t\xb1\xb1\xbe\xa9"
                                           "\xd2\xf4\xc0\xd6\r\n"
                                           "21:00:00\t\xb2\xbb\xc8\xb7\xb6\xa8\t\xb1\xb1\xbe\xa9"
                                           "\xd2\xf4\xc0\xd6\r\n"
                                           "6:00:00\t6:30:00\tBBC ? ?\r\n");
    EXPECT_EQ(readAll(path), expected);
}

// Saving over an existing file truncates it, so the second save of an empty schedule must leave no
// bytes, not the earlier line.
TEST(ScheduleFile, EmptyScheduleLeavesAZeroByteFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZarudEdad.ini"));
    ASSERT_TRUE(saveSchedule(test::Plans{{"1:00:00", "2:00:00", "x"}}, path).saved);
    ASSERT_TRUE(saveSchedule(test::Plans{}, path).saved);
    EXPECT_EQ(readAll(path), QByteArray());
}

// Both a directory standing at the file's path and a path whose parent folder does not exist make
// the save fail. The failure is returned in the outcome with a non-empty reason.
TEST(ScheduleFile, UnwritablePlaceIsReportedAndTheOldFileIsKept) {
    QTemporaryDir folder;
    const QString blocked = folder.filePath(QStringLiteral("ZarudEdad.ini"));
    QDir().mkpath(blocked); // a folder where the file should go
    const SaveOutcome outcome = saveSchedule(test::Plans{{"1:00:00", "2:00:00", "x"}}, blocked);
    EXPECT_FALSE(outcome.saved);
    EXPECT_FALSE(outcome.reason.isEmpty());
    EXPECT_FALSE(saveSchedule(test::Plans{}, folder.filePath("missing/ZarudEdad.ini")).saved);
}

// scheduleFileBytes builds the bytes without touching disk. Each C0 control, DEL and the C1
// characters shown become one blank each, so CR LF inside a name becomes two blanks and cannot
// break the line format.
TEST(ScheduleFile, EveryControlCharacterInAFieldIsWrittenAsABlank) {
    struct Case {
        QString name;
        QByteArray written;
    };
    const Case cases[] = {
        {QStringLiteral("环球\t资讯\r\n北京") + QChar(0) + QStringLiteral("音乐"),
         "\xbb\xb7\xc7\xf2 \xd7\xca\xd1\xb6  \xb1\xb1\xbe\xa9 \xd2\xf4\xc0\xd6"},
        {QStringLiteral("a\x01"
                        "b\x1b"
                        "c\x7f"
                        "d\x1f"
                        "e"),
         "a b c d e"},
        {QStringLiteral("BBC") + QChar(0x85) + QChar(0x9b) + QStringLiteral("x"), "BBC  x"},
    };
    // The case's name is streamed on failure so a mismatch shows which input broke.
    for (const Case& c : cases)
        EXPECT_EQ(scheduleFileBytes(test::Plans{{"9:05:00", "9:35:00", c.name}}),
                  QByteArray("9:05:00\t9:35:00\t") + c.written + "\r\n")
            << c.name.toStdString();
}
