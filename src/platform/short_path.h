// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// A short alias for a file path: the folder unchanged, the file name made blank-free in the
// NAME~N.EXT style (six characters, a number unused in that folder, three for the extension).
// Linux keeps no such aliases, so the alias is simply a free name of that form.
QString shortAliasPath(const QString& path);

} // namespace quillora
