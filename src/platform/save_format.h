// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillora {

// The formats a recording is saved in: WAV as captured, or encoded by the sound layer.
// recording/core/save_formats.h gives each its file name extension and description.
enum class SaveFormat { Wav, Flac, OggVorbis, Opus, Mp3 };

} // namespace quillora
