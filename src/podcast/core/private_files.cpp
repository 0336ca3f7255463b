// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillora {

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        return QStringLiteral("无法建立文件夹 %1").arg(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
    // The temporary file is the one renamed over the old: private before anything is in it.
    file.setPermissions(kPrivateFilePermissions);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
    QFile::setPermissions(path, kPrivateFilePermissions);
    return {};
}

} // namespace quillora
