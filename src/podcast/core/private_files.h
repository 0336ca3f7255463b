// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/private_folder.h" // the folders they go in

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace quillora {

// The user's data is the user's alone: files 0600.
inline constexpr QFileDevice::Permissions kPrivateFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes the file whole, or leaves the one that was there: a crash never leaves half of it.
// The file is private. Returns the error in words, empty when it was written.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace quillora
