// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <functional>

namespace quillora {

// The formats a recording is saved in.
enum class SaveFormat { Wav, Flac, OggVorbis, Opus, Mp3 };
inline constexpr std::array<SaveFormat, 5> kSaveFormats = {
    SaveFormat::Wav, SaveFormat::Flac, SaveFormat::OggVorbis, SaveFormat::Opus, SaveFormat::Mp3};

// The file name extension of a format, without the dot ("wav", "flac", "ogg", "opus", "mp3").
QString extensionOf(SaveFormat format);
// The format a file name's extension names (any letter case); WAV for any other name.
SaveFormat saveFormatOfFileName(const QString& fileName);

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
