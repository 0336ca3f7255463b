// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/desktop_shortcut.h"

#include "platform/desktop_launcher.h"
#include "platform/program_folder.h"
#include "platform/shell.h"
#include "product/icon.h"

#include <QDir>
#include <QFileInfo>

namespace quillora {

ShortcutResult createDesktopShortcut(const Shell& shell, const ProgramFolder& folder,
                                     const QString& fileName) {
    const QString desktop = shell.desktopFolder();
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        return ShortcutResult::NoDesktopFolder;
    const QString path = QDir(desktop).filePath(fileName);
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return ShortcutResult::AlreadyThere;

    DesktopLauncher launcher;
    launcher.name = QFileInfo(fileName).completeBaseName();
    launcher.program = QDir(folder.executableFolder).filePath(kExecutableName);
    // The launcher passes the program's path once more as its argument, as the program's
    // shortcuts always have; the program ignores arguments that are not options.
    launcher.arguments = QStringList{launcher.program};
    launcher.workingFolder = folder.executableFolder;
    // An installed program's icon is in the system's theme; a build's is copied to the user's.
    if (folder.runsInstalled() || installIconForDesktop())
        launcher.icon = kIconName;
    return writeDesktopLauncher(path, launcher) ? ShortcutResult::Made
                                                : ShortcutResult::WriteFailed;
}

} // namespace quillora
