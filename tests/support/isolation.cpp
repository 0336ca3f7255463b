// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/isolation.h"

#include <QDir>
#include <QFile>

namespace quillora::test {

// Each variable points at a folder under root, created before it is set. mkpath also makes the
// parents, so the order of the entries does not matter.
void isolateFromTheUser(const QString& root) {
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "home/.config"},
                   {"XDG_DATA_HOME", "home/.local/share"},
                   {"XDG_CACHE_HOME", "home/.cache"},
                   {"XDG_STATE_HOME", "home/.local/state"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& entry : folders) {
        const QString path = QDir(root).filePath(QString::fromLatin1(entry.folder));
        QDir().mkpath(path);
        qputenv(entry.variable, QFile::encodeName(path));
    }
    // The runtime folder is limited to its owner (read, write and search), as the XDG base
    // directory rules require for XDG_RUNTIME_DIR.
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Offscreen means no display is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The session bus is one the test starts itself there, or none: never the user's.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(QDir(root).filePath(QStringLiteral("runtime/bus"))));
}

} // namespace quillora::test
