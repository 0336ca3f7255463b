// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_launcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

// The program path holds a space, quotes, a dollar sign and a percent sign, and the argument a
// backslash, so every Exec quoting rule is exercised in one line. The name is non-ASCII and must
// appear unchanged.
TEST(DesktopLauncher, QuotesProgramPathsSoTheyReachTheProgramUnchanged) {
    DesktopLauncher launcher;
    launcher.name = QStringLiteral("岚舟英语听力收音机");
    launcher.program = QStringLiteral("/opt/my \"radio\" $HOME/100%/quillora");
    launcher.arguments = {QStringLiteral("back\\slash")};
    launcher.workingFolder = QStringLiteral("/opt/my radio");

    const QString text = desktopLauncherText(launcher);

    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=岚舟英语听力收音机\n")));
    // Exec quoting escapes " and $ and doubles %; the entry's own escaping doubles backslashes.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "\nExec=\"/opt/my \\\\\"radio\\\\\" \\\\$HOME/100%%/quillora\" \"back\\\\\\\\slash\"\n")))
        << text.toStdString();
    // Path carries the working folder as it stands, without quotes, even with a space in it.
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=/opt/my radio\n")));
}

TEST(DesktopLauncher, WrittenFileIsExecutable) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.desktop"));
    // The braces fill the launcher's members in order; here only a name, a program and a working
    // folder are given.
    ASSERT_TRUE(writeDesktopLauncher(
        path, {QStringLiteral("A"), QStringLiteral("/bin/true"), {}, QStringLiteral("/"), {}}));
    // Only the owner's execute bit is asserted.
    EXPECT_TRUE(QFile::permissions(path) & QFile::ExeOwner);
    // A folder that does not exist is not created, so the write fails and returns false.
    EXPECT_FALSE(
        writeDesktopLauncher(folder.filePath(QStringLiteral("missing/a.desktop")),
                             {QStringLiteral("A"), QStringLiteral("/bin/true"), {}, {}, {}}));
}
