// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// The program's icon, built into the program.
inline const QString kIconResource = QStringLiteral(":/quillora/quillora.svg");
// The name desktops look the icon up by, in the icon theme's "apps" folders: the application's
// id, as the installed menu entry and the installed icon carry it.
inline const QString kIconName = QStringLiteral(QUILLORA_APP_ID);

// Makes the built-in pictures reachable; the program's start calls it once.
void loadProductResources();

// Puts the icon where the user's desktop finds it by kIconName (the user's own hicolor theme),
// unless it is there already. False when it could not be written.
bool installIconForDesktop();

} // namespace quillora
