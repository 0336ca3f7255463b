#pragma once

#include "recording/recording_settings.h"

namespace quillora {

class Clock;
class SettingsStore;

// The recorder block of a window's load: settings loaded, manual mode, no programmed recording
// run or running, default programmed times a quarter of an hour ahead.
void InitRecorder(RecordingSettings& settings, const SettingsStore& store, const Clock& clock);

} // namespace quillora
