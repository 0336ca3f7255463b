// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

namespace quillora {

// Makes the program Chinese on any desktop: the program's locale becomes the default one, and
// Qt's own texts (the buttons of message boxes, the file dialogs' labels) come from Qt's Chinese
// translations. False when those translations are not installed; the program then goes on with
// Qt's English texts.
bool useChineseThroughout(QCoreApplication& application);

} // namespace quillora
