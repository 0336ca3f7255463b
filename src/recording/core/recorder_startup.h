// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/recording_settings.h"

namespace quillora {

class Clock;
class CaptureControl;
class SettingsStore;

// Manual recording, with no programmed recording run, running or playing back.
void returnToManualRecording(RecordingSettings& settings);

// Programmed recording chosen: times already past are replaced by the default ones.
void chooseProgrammedRecording(RecordingSettings& settings, const QDateTime& now);

// The recorder block of a window's load: a new capture device, the settings loaded, manual mode,
// no programmed recording run or running, the format applied, default programmed times a quarter
// of an hour ahead.
void prepareRecorder(RecordingSettings& settings, CaptureControl& captureControl,
                     const SettingsStore& store, const Clock& clock);

} // namespace quillora
