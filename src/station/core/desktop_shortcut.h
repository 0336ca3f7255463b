// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "product/titles.h"

#include <QString>

namespace quillora {

class Shell;
struct ProgramFolder;

inline const QString kMainShortcutName = kApplicationTitle + QStringLiteral(".desktop");
inline const QString kOfflineShortcutName = kShortTitle + QStringLiteral(".desktop");
inline const QString kExecutableName = QStringLiteral("quillora");

enum class ShortcutResult { Made, AlreadyThere, NoDesktopFolder, WriteFailed };

// Puts a launcher of the program on the user's desktop. A file of that name already there, a
// launcher or not, is never touched; a missing desktop folder is not made.
ShortcutResult createDesktopShortcut(const Shell& shell, const ProgramFolder& folder,
                                     const QString& fileName);

} // namespace quillora
