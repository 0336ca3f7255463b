// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/learner_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace quillora {

// Returns empty when either the folder or the recording path is empty. The canonical path, with
// symlinks resolved, is used when the file exists, else the absolute path. The first 16 hex
// characters of its SHA-1 keep same-named recordings from different folders apart, and the file
// name is cut to 40 characters, giving "lesson 3.mp3-" followed by 16 hex characters and the
// suffix.
QString fallbackPathFor(const QString& recordingPath, const QString& fallbackFolder,
                        const QString& suffix) {
    if (fallbackFolder.isEmpty() || recordingPath.isEmpty())
        return {};
    const QFileInfo recording(recordingPath);
    const QString canonical = recording.canonicalFilePath();
    const QString path = canonical.isEmpty() ? recording.absoluteFilePath() : canonical;
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(fallbackFolder)
        .filePath(QStringLiteral("%1-%2%3").arg(recording.fileName().left(40),
                                                QString::fromLatin1(hash), suffix));
}

} // namespace quillora
