// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/sound_encoder.h"

#include <QDateTime>
#include <QString>

namespace quillora {

// The save dialogs' file types, one per format, WAV first, as "description|pattern" pairs.
QString saveDialogFilter();

// fileName with its extension replaced by the format's ("a.wav" as FLAC is "a.flac").
QString withExtensionOf(const QString& fileName, SaveFormat format);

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
