// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/recorder_startup.h"

#include "platform/clock.h"
#include "recording/core/capture_control.h"
#include "recording/core/settings_store_io.h"

namespace quillora {

// Sets manual mode and clears every programmed flag, so no programmed recording counts as done,
// active or playing back.
void returnToManualRecording(RecordingSettings& settings) {
    settings.recordImmediate = true;
    settings.programmedDone = false;
    settings.programmedActive = false;
    settings.playingBack = false;
}

void chooseProgrammedRecording(RecordingSettings& settings, const QDateTime& now) {
    settings.recordImmediate = false;
    // Only a start time already past is replaced; a future start keeps both its times as they are.
    // A replaced start lies one kProgrammedOffsetSeconds after now, and its stop one more after
    // that.
    if (settings.startTime < now) {
        settings.startTime = now.addSecs(kProgrammedOffsetSeconds);
        settings.stopTime = settings.startTime.addSecs(kProgrammedOffsetSeconds);
    }
}

void prepareRecorder(RecordingSettings& settings, CaptureControl& captureControl,
                     const SettingsStore& store, const Clock& clock) {
    captureControl.openCaptureDevice();
    loadRecordingSettings(settings, store);
    // Runs after the settings are loaded, so any programmed flags that were loaded are overridden
    // by manual mode.
    returnToManualRecording(settings);
    captureControl.applyCaptureFormat();
    // The loaded times are always replaced by fresh defaults counted from the clock's now.
    settings.startTime = clock.now().addSecs(kProgrammedOffsetSeconds);
    settings.stopTime = settings.startTime.addSecs(kProgrammedOffsetSeconds);
    settings.midiFileName.clear();
    settings.renamePending = false;
}

} // namespace quillora
