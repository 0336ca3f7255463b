// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/recording_settings.h"

#include <optional>

namespace quillora {

class SettingsStore;

// The stored text forms: decimal integers, and "True"/"False" for the Boolean.
std::optional<long long> parseStoredInteger(const QString& text);
std::optional<bool> parseStoredBoolean(const QString& text);
QString storedBooleanText(bool value);

// The sample rates the settings window offers.
bool isOfferedSampleRate(int rate);
// The stored names of the save formats: "WAV", "FLAC", "OGG", "OPUS", "MP3" (any letter case).
std::optional<SaveFormat> saveFormatFromStoredText(const QString& text);
QString storedSaveFormatText(SaveFormat format);

// Reads the stored settings into the record, each with its default when the key is missing. A
// stored value that does not convert leaves its field as it was; a format the settings window
// does not offer loads as the default.
void loadRecordingSettings(RecordingSettings& settings, const SettingsStore& store);
// Reads only "WaveFileName" and "WaveAutomaticSave", as the Settings button does.
void loadSavingSettings(RecordingSettings& settings, const SettingsStore& store);
// Writes the settings, in the order Rate, Channels, Resolution, WaveFileName, WaveAutomaticSave,
// SaveFormat, and makes them durable. False when the store could not be written.
bool storeRecordingSettings(const RecordingSettings& settings, SettingsStore& store);

} // namespace quillora
