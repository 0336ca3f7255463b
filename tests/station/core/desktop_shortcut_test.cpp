// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_folder.h"
#include "station/core/desktop_shortcut.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file shows
// up as a failed content check rather than stopping the test.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The first call finds no launcher and writes one; the second call finds a file of that name with
// other content, reports AlreadyThere and leaves its bytes as they were, so an existing launcher
// is recognised by its name alone.
TEST(createDesktopShortcut, MakesALauncherOfTheProgramWhenMissingAndNeverTouchesAnExistingOne) {
    QTemporaryDir home;
    fakes::FakeShell shell;
    // The desktop lies inside the temporary home and is created here, because a desktop folder
    // that does not exist gives NoDesktopFolder (see the next test).
    shell.desktop = home.filePath(QStringLiteral("Desktop"));
    QDir().mkpath(shell.desktop);
    // The program folder is never created; the test only checks what the launcher says about it.
    // Its name holds a space, so each Exec path is quoted, while Path gives the folder unquoted.
    const ProgramFolder folder =
        ProgramFolder::of(QStringLiteral("/opt/quillora app"), home.path());
    const QString path = QDir(shell.desktop).filePath(kMainShortcutName);

    EXPECT_EQ(createDesktopShortcut(shell, folder, kMainShortcutName), ShortcutResult::Made);
    const QString text = QString::fromUtf8(contentOf(path));
    EXPECT_TRUE(text.contains(QStringLiteral("Name=岚舟英语听力收音机\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Exec=\"/opt/quillora app/quillora\" \"/opt/quillora app/quillora\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Path=/opt/quillora app\n")));
    // The icon is put where the desktop looks it up by its name.
    EXPECT_TRUE(text.contains(QStringLiteral("Icon=org.quillora.Quillora\n")));
    // The icon goes to the user's real data location of this test process, not to the temporary
    // home, so it outlives the test; the check only looks at its first bytes.
    const QString icon =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("icons/hicolor/scalable/apps/org.quillora.Quillora.svg"));
    EXPECT_TRUE(contentOf(icon).startsWith("<svg"));

    // The made launcher is replaced by one with another Exec line, to show that the call compares
    // names and not contents.
    QFile::remove(path);
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nExec=/somewhere/else\n");
    other.close();
    EXPECT_EQ(createDesktopShortcut(shell, folder, kMainShortcutName),
              ShortcutResult::AlreadyThere);
    EXPECT_EQ(contentOf(path), QByteArray("[Desktop Entry]\nExec=/somewhere/else\n"));
}

// No desktop folder is made here, and the call must not create it either.
TEST(createDesktopShortcut, MissingDesktopFolderIsSkippedAndNotMade) {
    QTemporaryDir home;
    fakes::FakeShell shell;
    shell.desktop = home.filePath(QStringLiteral("Desktop"));
    EXPECT_EQ(createDesktopShortcut(shell, ProgramFolder::of(home.path(), home.path()),
                                    kOfflineShortcutName),
              ShortcutResult::NoDesktopFolder);
    EXPECT_FALSE(QFileInfo::exists(shell.desktop));
}

// The program runs from usr/bin beside usr/share/quillora/site, which makes runsInstalled true.
// The user's icon folder is removed first, so any icon copy would create it again; its absence
// after Made shows that the launcher names the installed icon and copies nothing.
TEST(createDesktopShortcut, AnInstalledProgramNamesItsInstalledIconAndCopiesNothing) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/quillora/site")));
    fakes::FakeShell shell;
    shell.desktop = root.filePath(QStringLiteral("Desktop"));
    QDir().mkpath(shell.desktop);
    const ProgramFolder folder =
        ProgramFolder::of(root.filePath(QStringLiteral("usr/bin")), root.path());
    ASSERT_TRUE(folder.runsInstalled());
    // The user's data folder of this test program, as earlier cases may have left it.
    QDir userIcons(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                       .filePath(QStringLiteral("icons")));
    // QDir::removeRecursively also returns true when the folder does not exist, so this passes on
    // a first run.
    ASSERT_TRUE(userIcons.removeRecursively());

    EXPECT_EQ(createDesktopShortcut(shell, folder, kMainShortcutName), ShortcutResult::Made);
    EXPECT_TRUE(QString::fromUtf8(contentOf(QDir(shell.desktop).filePath(kMainShortcutName)))
                    .contains(QStringLiteral("Icon=org.quillora.Quillora\n")));
    EXPECT_FALSE(userIcons.exists());
}
