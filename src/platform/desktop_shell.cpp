// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace quillora {

bool DesktopShell::openUrl(const QString& url) {
    // Tolerant mode accepts loosely written URLs, such as ones with blanks, instead of rejecting
    // them.
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    // The program is detached: it outlives this process and its exit is not watched. The result is
    // false only when it cannot be started.
    return QProcess::startDetached(program, arguments);
}

QString DesktopShell::desktopFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace quillora
