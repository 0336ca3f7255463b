#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace quillora::test {

// Copies a folder with everything in it; false when anything could not be copied.
inline bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace quillora::test
