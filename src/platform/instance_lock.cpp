// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance_lock.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>

namespace quillora {

// tryLock(0) does not wait. held_ false then means another live copy holds the lock.
RuntimeFolderLock::RuntimeFolderLock(const QString& path)
    : lock_(std::make_unique<QLockFile>(path)) {
    // Only a lock whose process is gone is stale, however old it is.
    lock_->setStaleLockTime(0);
    held_ = lock_->tryLock(0);
}

QString RuntimeFolderLock::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quillora.lock"));
}

// Reads the holder's pid without locking; an unreadable or missing lock file gives false. Signal 0
// only tests whether the process exists. EPERM means it exists but belongs to another user, which
// still counts as held.
bool runtimeFolderLockHeld(const QString& path) {
    qint64 pid = 0;
    QString hostName;
    QString application;
    if (!QLockFile(path).getLockInfo(&pid, &hostName, &application))
        return false;
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace quillora
