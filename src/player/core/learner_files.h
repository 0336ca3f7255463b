// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// Where a learner's file for a recording goes when the recording's own folder cannot take it: a
// name in fallbackFolder made of the recording's name and a hash of its whole path (so two
// recordings of one name in different folders never share it), ending in suffix. Empty when
// there is no fallback folder or no recording.
QString fallbackPathFor(const QString& recordingPath, const QString& fallbackFolder,
                        const QString& suffix);

} // namespace quillora
