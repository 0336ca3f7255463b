// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/save_format.h"

#include <QString>
#include <atomic>
#include <functional>

namespace quillora {

// What a saved recording says about itself.
struct RecordingTags {
    QString title;    // the station's name where known
    QString date;     // when it was recorded, ISO 8601
    QString software; // the program that recorded it
};

// Opus carries only these rates; other captures are resampled to the next one up.
int opusRateFor(int sampleRate);

// Encodes a capture (a WAV file) into path in the given format, keeping its channels and, but
// for Opus, its rate. The new file is made beside path and put in its place only when complete,
// so a failure (a full disk, an unwritable folder) leaves neither a partial file nor a changed
// capture. progress gets the share done (0 to 1) now and then; a set cancel ends the encoding as
// a failure. Blocking: run it off the user-interface thread. False on failure, with what failed
// in error.
bool encodeRecording(const QString& capture, const QString& path, SaveFormat format,
                     const RecordingTags& tags, const std::function<void(double)>& progress = {},
                     const std::atomic<bool>* cancel = nullptr, QString* error = nullptr);

} // namespace quillora
