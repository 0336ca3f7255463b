// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// What the command line asks of this start of the program.
struct CommandLine {
    enum class Action { Run, ShowVersion, ShowHelp, Refuse };
    Action action = Action::Run;
    // Start with the offline window and never load the station page.
    bool offline = false;
    // A podcast feed to subscribe to, in this copy or the one that runs already.
    QString subscribe;
    // Sound files to open in the player (the desktop's "open with"), as absolute paths.
    QStringList files;
    // Why the command line was refused, in both languages.
    QString problem;
};

// The arguments a later start hands to the copy that runs: what it was asked to do there.
QStringList wishesOf(const CommandLine& line);

// Reads the arguments (the program's name first). Help and version win over everything else,
// so that they answer even beside options this reading does not know. Arguments that are not
// options name files to play; the program's own path among them is passed over (the desktop
// launchers the program makes pass it), and so is a name that is no file.
CommandLine readCommandLine(const QStringList& arguments);

// "Quillora 1.0.0".
QString versionText(const QString& version);
// The help, in Chinese and English.
QString helpText();

} // namespace quillora
