// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// Makes folder, and the folders above it that are missing, the user's alone (0700), and keeps
// what is made in it later the same: files 0600, folders 0700, whichever part of the program or
// library writes them and whatever the umask. The folder carries a default access list for this
// (the file system's own inheritance); where the file system keeps none, the closed folder alone
// keeps others out. A folder that was open to others, as earlier versions left it, is closed with
// everything in it. False when the folder cannot be made or closed.
bool makePrivateFolder(const QString& folder);

} // namespace quillora
