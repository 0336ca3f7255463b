// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/recording_settings.h"

namespace quillora {

struct DateTimeText;

// "Start time:  " and "Stop time:  " lines of the programmed times.
QString scheduleLines(const RecordingSettings& settings, const DateTimeText& form);

// The name the save dialog suggests: the MIDI file's name with "MID" as "wav", or
// "录音_从<start>到<stop>.wav" with ":" as "-", blanks as "_" and "/" as "-".
QString suggestedSaveName(const RecordingSettings& settings, const DateTimeText& form);

// The name of an automatic save: prefix + "<start>到<stop>.wav" with ":" as ".", blanks as "_"
// and "/" as "-".
QString automaticSaveName(const QString& prefix, const RecordingSettings& settings,
                          const DateTimeText& form);

inline const QString kMainRecordingPrefix = QStringLiteral("录音_从");
inline const QString kOfflineRecordingPrefix = QStringLiteral("广播录音_从");

} // namespace quillora
