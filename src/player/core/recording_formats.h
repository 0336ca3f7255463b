// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// The open dialogs' filter: every format the player plays (WAV, MP3, FLAC, Ogg Vorbis, Opus,
// M4A/AAC).
QString recordingFileFilter();

} // namespace quillora
