#include "recording/core/settings_store_io.h"

#include "platform/settings_store.h"

#include <limits>

namespace quillora {

namespace {

const QString kRate = QStringLiteral("Rate");
const QString kChannels = QStringLiteral("Channels");
const QString kResolution = QStringLiteral("Resolution");
const QString kWaveFileName = QStringLiteral("WaveFileName");
const QString kAutomaticSave = QStringLiteral("WaveAutomaticSave");

QString storedOr(const SettingsStore& store, const QString& key, const QString& fallback) {
    return store.read(key).value_or(fallback);
}

template <typename Int>
void loadInteger(const SettingsStore& store, const QString& key, const QString& fallback,
                 Int& field) {
    const auto value = parseStoredInteger(storedOr(store, key, fallback));
    if (value && *value >= std::numeric_limits<Int>::min() &&
        *value <= std::numeric_limits<Int>::max())
        field = static_cast<Int>(*value);
}

} // namespace

std::optional<long long> parseStoredInteger(const QString& text) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> parseStoredBoolean(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

QString storedBooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void LoadSaveSettings(RecordingSettings& settings, const SettingsStore& store) {
    settings.WaveFileName = storedOr(store, kWaveFileName, kDefaultWaveFileName);
    if (const auto value = parseStoredBoolean(
            storedOr(store, kAutomaticSave, storedBooleanText(kDefaultAutomaticSave))))
        settings.AutomaticSave = *value;
}

void LoadSettings(RecordingSettings& settings, const SettingsStore& store) {
    loadInteger(store, kRate, QString::number(kDefaultSampleRate), settings.SampleRate);
    loadInteger(store, kChannels, QString::number(kDefaultChannelCount), settings.ChannelCount);
    loadInteger(store, kResolution, QString::number(kDefaultBitsPerSample), settings.BitsPerSample);
    // Values no device records with are taken as the defaults, so they never travel on; odd
    // values a device may take (96000 Hz) stay.
    if (settings.SampleRate <= 0)
        settings.SampleRate = kDefaultSampleRate;
    if (settings.ChannelCount <= 0)
        settings.ChannelCount = kDefaultChannelCount;
    if (settings.BitsPerSample != 8 && settings.BitsPerSample != 16)
        settings.BitsPerSample = kDefaultBitsPerSample;
    LoadSaveSettings(settings, store);
}

void SaveSettings(const RecordingSettings& settings, SettingsStore& store) {
    store.write(kRate, QString::number(settings.SampleRate));
    store.write(kChannels, QString::number(settings.ChannelCount));
    store.write(kResolution, QString::number(settings.BitsPerSample));
    store.write(kWaveFileName, settings.WaveFileName);
    store.write(kAutomaticSave, storedBooleanText(settings.AutomaticSave));
    store.flush();
}

} // namespace quillora
