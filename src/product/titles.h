// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// The program's names, which every window and message box carries.

// The full name: the main window's caption and the caption of message boxes.
inline const QString kApplicationTitle = QStringLiteral("岚舟英语听力收音机");
// The short name: the recorder's questions, the notification-area tips, the schedule's caption.
inline const QString kShortTitle = QStringLiteral("岚舟网络收音机");
// The program's own name, as saved recordings name the program that made them.
inline const QString kProgramName = QStringLiteral("Quillora");

} // namespace quillora
