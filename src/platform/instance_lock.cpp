#include "platform/instance_lock.h"

#include <QDir>
#include <QStandardPaths>

namespace quillora {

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

} // namespace quillora
