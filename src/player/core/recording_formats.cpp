// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/recording_formats.h"

namespace quillora {

QString recordingFileFilter() {
    // The label, a bar, then the extensions joined by semicolons with no spaces.
    const QString patterns =
        QStringLiteral("*.wav;*.mp3;*.flac;*.ogg;*.oga;*.opus;*.m4a;*.aac;*.mp4");
    return QStringLiteral("录音文件|") + patterns;
}

} // namespace quillora
