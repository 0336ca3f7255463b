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

void loadSavingSettings(RecordingSettings& settings, const SettingsStore& store) {
    settings.waveFileName = storedOr(store, kWaveFileName, kDefaultWaveFileName);
    if (const auto value = parseStoredBoolean(
            storedOr(store, kAutomaticSave, storedBooleanText(kDefaultAutomaticSave))))
        settings.automaticSave = *value;
}

void loadRecordingSettings(RecordingSettings& settings, const SettingsStore& store) {
    loadInteger(store, kRate, QString::number(kDefaultSampleRate), settings.sampleRate);
    loadInteger(store, kChannels, QString::number(kDefaultChannelCount), settings.channelCount);
    loadInteger(store, kResolution, QString::number(kDefaultBitsPerSample), settings.bitsPerSample);
    // Values no device records with are taken as the defaults, so they never travel on; odd
    // values a device may take (96000 Hz) stay.
    if (settings.sampleRate <= 0)
        settings.sampleRate = kDefaultSampleRate;
    if (settings.channelCount <= 0)
        settings.channelCount = kDefaultChannelCount;
    if (settings.bitsPerSample != 8 && settings.bitsPerSample != 16)
        settings.bitsPerSample = kDefaultBitsPerSample;
    loadSavingSettings(settings, store);
}

void storeRecordingSettings(const RecordingSettings& settings, SettingsStore& store) {
    store.write(kRate, QString::number(settings.sampleRate));
    store.write(kChannels, QString::number(settings.channelCount));
    store.write(kResolution, QString::number(settings.bitsPerSample));
    store.write(kWaveFileName, settings.waveFileName);
    store.write(kAutomaticSave, storedBooleanText(settings.automaticSave));
    store.flush();
}

} // namespace quillora
