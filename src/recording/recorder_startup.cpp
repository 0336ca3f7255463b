/*
 * Puts the shared recording settings into their starting state: manual recording, no programmed
 * run, no MIDI file and no pending rename. The stored settings are loaded between opening the
 * device and applying the format.
 */
#include "recording/recorder_startup.h"

#include "platform/clock.h"
#include "recording/engine.h"
#include "recording/settings_store_io.h"

namespace quillora {

void ReturnToManualRecording(RecordingSettings& settings) {
    settings.RecordImmediate = true;
    settings.ProgrammedDone = false;
    settings.ProgrammedActive = false;
    settings.PlayingBack = false;
}

void InitRecorder(RecordingSettings& settings, Engine& engine, const SettingsStore& store,
                  const Clock& clock) {
    engine.OpenCaptureDevice();
    LoadSettings(settings, store);
    ReturnToManualRecording(settings);
    engine.ApplyCaptureFormat();
    // Loaded at 10:00, the default programmed times run from 10:15 to 10:30.
    settings.StartTime = clock.now().addSecs(15 * 60);
    settings.StopTime = settings.StartTime.addSecs(15 * 60);
    settings.MidiFileName.clear();
    settings.RenamePending = false;
}

} // namespace quillora
