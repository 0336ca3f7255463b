// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/recording_settings.h"

namespace quillora {

struct DateTimeText;

// A programmed time counts as missed when its step ran more than this late: the monitor's own
// delay (the step runs on the first tick past the time) stays well under it.
constexpr qint64 kLateStepSeconds = 3;

// "Start time:  " and "Stop time:  " lines of the programmed times.
QString scheduleLines(const RecordingSettings& settings, const DateTimeText& form);

// The name the save dialog suggests: the MIDI file's name with "MID" as "wav", or
// "录音_从<start>到<stop>.wav" with ":" as "-", blanks as "_" and "/" as "-". A programmed
// recording that started or stopped late is named by when it really did.
QString suggestedSaveName(const RecordingSettings& settings, const DateTimeText& form);

// The name of an automatic save: prefix + "<start>到<stop>.wav" with ":" as ".", blanks as "_"
// and "/" as "-", with the real times of a programmed recording that started or stopped late.
QString automaticSaveName(const QString& prefix, const RecordingSettings& settings,
                          const DateTimeText& form);

// Says when a programmed recording that started late really started; empty when it started on
// time.
QString lateStartNote(const RecordingSettings& settings, const DateTimeText& form);

inline const QString kMainRecordingPrefix = QStringLiteral("录音_从");
inline const QString kOfflineRecordingPrefix = QStringLiteral("广播录音_从");

} // namespace quillora
