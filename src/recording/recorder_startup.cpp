#include "recording/recorder_startup.h"

#include "platform/clock.h"
#include "recording/settings_store_io.h"

namespace quillora {

void InitRecorder(RecordingSettings& settings, const SettingsStore& store, const Clock& clock) {
    LoadSettings(settings, store);
    settings.RecordImmediate = true;
    settings.ProgrammedDone = false;
    settings.ProgrammedActive = false;
    settings.PlayingBack = false;
    settings.StartTime = clock.now().addSecs(15 * 60);
    settings.StopTime = settings.StartTime.addSecs(15 * 60);
    settings.MidiFileName.clear();
    settings.RenamePending = false;
}

} // namespace quillora
