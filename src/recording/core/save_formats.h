// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/sound_encoder.h"
#include "platform/save_format.h"

#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <array>

namespace quillora {

// A format as the user meets it: the file name extension, without the dot, and the file type the
// save dialogs offer.
struct SaveFormatType {
    SaveFormat format;
    QLatin1String extension;
    QLatin1String description;
};

// Every format a recording can be saved in, WAV first: the order of the save dialogs and of the
// settings window's list.
inline constexpr std::array<SaveFormatType, 5> kSaveFormats = {{
    {SaveFormat::Wav, QLatin1String("wav"), QLatin1String("WAV file (*.wav*)")},
    {SaveFormat::Flac, QLatin1String("flac"), QLatin1String("FLAC file (*.flac)")},
    {SaveFormat::OggVorbis, QLatin1String("ogg"), QLatin1String("Ogg Vorbis file (*.ogg)")},
    {SaveFormat::Opus, QLatin1String("opus"), QLatin1String("Opus file (*.opus)")},
    {SaveFormat::Mp3, QLatin1String("mp3"), QLatin1String("MP3 file (*.mp3)")},
}};

// The file name extension of a format, without the dot ("wav", "flac", "ogg", "opus", "mp3").
QString extensionOf(SaveFormat format);
// The format a file name's extension names (any letter case); WAV for any other name.
SaveFormat saveFormatOfFileName(const QString& fileName);
// fileName with its extension replaced by the format's ("a.wav" as FLAC is "a.flac").
QString withExtensionOf(const QString& fileName, SaveFormat format);
// The save dialogs' file types, one per format, WAV first, as "description|pattern" pairs.
QString saveDialogFilter();

// Where a recording waits while it is encoded: a new spool name in spoolFolder, so that a run
// that ends meanwhile leaves it to be offered at the next start.
QString newStagingPath(const QString& spoolFolder);

// The tags of a recording made from recordedAt, of the station named stationName (empty when
// not known).
RecordingTags recordingTags(const QString& stationName, const QDateTime& recordedAt);

// The status text while a recording is encoded: "正在保存 42%".
QString savingProgressText(int percent);

// The box after a failed save: the file, why, and that the recording can still be saved.
QString saveFailureText(const QString& path, const QString& reason);

} // namespace quillora
