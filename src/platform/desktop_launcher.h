// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// A freedesktop.org launcher (.desktop file) that starts a program.
struct DesktopLauncher {
    QString name;
    QString program;
    QStringList arguments;
    QString workingFolder;
    QString icon;
};

// The text of the launcher file, with the program and its arguments quoted so that blanks,
// quotes, dollar signs and percent signs in paths reach the program unchanged.
QString desktopLauncherText(const DesktopLauncher& launcher);

// Writes the launcher to path and marks it executable, as desktops require before they start it.
bool writeDesktopLauncher(const QString& path, const DesktopLauncher& launcher);

} // namespace quillora
