#pragma once

#include "recording/core/recording_settings.h"

#include <optional>

namespace quillora {

class SettingsStore;

// The stored text forms: decimal integers, and "True"/"False" for the Boolean.
std::optional<long long> parseStoredInteger(const QString& text);
std::optional<bool> parseStoredBoolean(const QString& text);
QString storedBooleanText(bool value);

// Reads the five stored settings into the record, each with its default when the key is missing.
// A stored value that does not convert leaves its field as it was.
void loadRecordingSettings(RecordingSettings& settings, const SettingsStore& store);
// Reads only "WaveFileName" and "WaveAutomaticSave", as the Settings button does.
void loadSavingSettings(RecordingSettings& settings, const SettingsStore& store);
// Writes the five settings, in the order Rate, Channels, Resolution, WaveFileName,
// WaveAutomaticSave, and makes them durable.
void storeRecordingSettings(const RecordingSettings& settings, SettingsStore& store);

} // namespace quillora
