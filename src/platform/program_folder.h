// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// The executable's folder, and where the files the program writes go. The program folder holds
// the site and the help file; when it is not writable (a system-wide install) the per-user data
// folder takes the written files: the schedule file and the recordings folder.
struct ProgramFolder {
    QString executableFolder;
    QString dataFolder;
    // Where the site, the help file and the installation settings are: the executable's folder
    // in a build, "share/quillora" beside "bin" in an installed program.
    QString filesFolder;

    // Installed, the program's files are apart from the executable (in share/quillora).
    bool runsInstalled() const { return filesFolder != executableFolder; }

    static ProgramFolder of(const QString& executableFolder, const QString& userDataFolder);
    // The running executable's folder, with the per-user data folder as fallback.
    static ProgramFolder ofRunningProgram();

    QString recordingsFolder() const;
    QString siteFolder() const;
    QString file(const QString& name) const;
};

inline const QString kRecordingsFolderName = QStringLiteral("录音文件");

} // namespace quillora
