// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace quillora {

// The user's data is the user's alone: folders 0700, files 0600.
inline constexpr QFileDevice::Permissions kPrivateFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes the folder and those above it that are missing, private; false when it cannot be made.
// Folders that were there already keep their permissions, but for the last one.
bool makePrivateFolder(const QString& path);

// Writes the file whole, or leaves the one that was there: a crash never leaves half of it.
// The file is private. Returns the error in words, empty when it was written.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace quillora
