// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora::test {

// Points HOME, the XDG folders and the runtime folder into root, and runs Qt offscreen, so that a
// test program never touches the user's files, settings, display or sound server.
void isolateFromTheUser(const QString& root);

} // namespace quillora::test
