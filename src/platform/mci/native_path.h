// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quillora {

// A path as the system calls take it, in the encoding of the user's locale.
inline QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace quillora
