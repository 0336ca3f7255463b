// SPDX-License-Identifier: GPL-3.0-or-later
#include "product/icon.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// The resource initialiser lives in the global namespace.
static void initProductResource() {
    Q_INIT_RESOURCE(product);
}

namespace quillora {

void loadProductResources() {
    initProductResource();
}

bool installIconForDesktop() {
    loadProductResources();
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("icons/hicolor/scalable/apps"));
    const QString path = QDir(folder).filePath(kIconName + QStringLiteral(".svg"));
    if (QFile::exists(path))
        return true;
    if (!QDir().mkpath(folder) || !QFile::copy(kIconResource, path))
        return false;
    // A copy of a resource is read-only; the user's own file is an ordinary one.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther);
}

} // namespace quillora
