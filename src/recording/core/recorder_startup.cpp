#include "recording/core/recorder_startup.h"

#include "platform/clock.h"
#include "recording/core/engine.h"
#include "recording/core/settings_store_io.h"

namespace quillora {

void ReturnToManualRecording(RecordingSettings& settings) {
    settings.RecordImmediate = true;
    settings.ProgrammedDone = false;
    settings.ProgrammedActive = false;
    settings.PlayingBack = false;
}

void ChooseProgrammedRecording(RecordingSettings& settings, const QDateTime& now) {
    settings.RecordImmediate = false;
    if (settings.StartTime < now) {
        settings.StartTime = now.addSecs(kProgrammedOffsetSeconds);
        settings.StopTime = settings.StartTime.addSecs(kProgrammedOffsetSeconds);
    }
}

void InitRecorder(RecordingSettings& settings, Engine& engine, const SettingsStore& store,
                  const Clock& clock) {
    engine.OpenCaptureDevice();
    LoadSettings(settings, store);
    ReturnToManualRecording(settings);
    engine.ApplyCaptureFormat();
    settings.StartTime = clock.now().addSecs(kProgrammedOffsetSeconds);
    settings.StopTime = settings.StartTime.addSecs(kProgrammedOffsetSeconds);
    settings.MidiFileName.clear();
    settings.RenamePending = false;
}

} // namespace quillora
