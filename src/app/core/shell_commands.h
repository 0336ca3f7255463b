// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

class Shell;

inline const QString kHelpFileName = QStringLiteral("help.txt");

// Opens an address in the user's default browser (or a mailto: link in the mail program); the
// station page in the main window is not affected.
void openWebPage(Shell& shell, const QString& url);

// Opens help.txt of the program folder in the desktop's viewer for text, the path handed over
// as one argument.
void showHelpFile(Shell& shell, const QString& programFolder);

// The about box's version: major.minor.revision, each as a plain number ("5.02.0001" is 5.2.1).
QString aboutVersionText(const QString& version);

} // namespace quillora
