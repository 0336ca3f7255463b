// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_folder.h"

#include "platform/logging.h"
#include "platform/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace quillora {

namespace {

// Uses the process's real user and group IDs, and is true only when this process may create files
// in the folder itself; a folder that does not exist gives false.
bool writable(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

} // namespace

ProgramFolder ProgramFolder::of(const QString& executableFolder, const QString& userDataFolder) {
    ProgramFolder folder;
    folder.executableFolder = executableFolder;
    // A writable executable folder, such as a build tree, keeps the written files beside the
    // executable; a read-only one, as in a system-wide install, sends them to the user's data
    // folder.
    folder.dataFolder = writable(executableFolder) ? executableFolder : userDataFolder;
    const QDir installed(QDir(executableFolder).filePath(QStringLiteral("../share/quillora")));
    // A "site" folder beside the executable always wins; the installed layout is taken only when
    // that is absent and ../share/quillora has one. Example: executable in /usr/bin with
    // /usr/share/quillora/site gives /usr/share/quillora, so runsInstalled() is true.
    folder.filesFolder =
        !QFileInfo(QDir(executableFolder).filePath(QStringLiteral("site"))).isDir() &&
                installed.exists(QStringLiteral("site"))
            ? installed.absolutePath()
            : executableFolder;
    // A failure is only logged: the folder is still returned, and later writes into it may then
    // fail.
    if (!QDir().mkpath(folder.dataFolder))
        qCWarning(platformLog) << "cannot make the program's data folder" << folder.dataFolder;
    return folder;
}

ProgramFolder ProgramFolder::ofRunningProgram() {
    // The user's data folder holds the listener's stations (and, for an installed program, the
    // schedule and the recordings): the user's alone.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!makePrivateFolder(userData))
        qCWarning(platformLog) << "cannot make the user's data folder private" << userData;
    // The user's folder is made private before of() may choose it, so its mkpath finds it already
    // there.
    return of(QCoreApplication::applicationDirPath(), userData);
}

QString ProgramFolder::recordingsFolder() const {
    return QDir(dataFolder).filePath(kRecordingsFolderName);
}

QString ProgramFolder::siteFolder() const {
    return QDir(filesFolder).filePath(QStringLiteral("site"));
}

// QDir::filePath returns an absolute name unchanged, so only a relative name lands in dataFolder.
QString ProgramFolder::file(const QString& name) const {
    return QDir(dataFolder).filePath(name);
}

} // namespace quillora
