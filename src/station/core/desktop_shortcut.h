#pragma once

#include <QString>

namespace quillora {

class Shell;
struct ProgramFolder;

inline const QString kMainShortcutName = QStringLiteral("岚舟英语听力收音机.desktop");
inline const QString kOfflineShortcutName = QStringLiteral("岚舟网络收音机.desktop");
inline const QString kExecutableName = QStringLiteral("quillora");

enum class ShortcutResult { Made, AlreadyThere, NoDesktopFolder, WriteFailed };

// Puts a launcher of the program on the user's desktop. A file of that name already there, a
// launcher or not, is never touched; a missing desktop folder is not made.
ShortcutResult CreateDesktopShortcut(const Shell& shell, const ProgramFolder& folder,
                                     const QString& fileName);

} // namespace quillora
