// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/settings_store_io.h"

#include "platform/settings_store.h"
#include "recording/core/save_formats.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace quillora {

namespace {

// These are the key names as they stand in the store; renaming one leaves the stored value unread,
// and its default is loaded instead.
const QString kRate = QStringLiteral("Rate");
const QString kChannels = QStringLiteral("Channels");
const QString kResolution = QStringLiteral("Resolution");
const QString kWaveFileName = QStringLiteral("WaveFileName");
const QString kAutomaticSave = QStringLiteral("WaveAutomaticSave");
const QString kSaveFormat = QStringLiteral("SaveFormat");

QString storedOr(const SettingsStore& store, const QString& key, const QString& fallback) {
    return store.read(key).value_or(fallback);
}

// The fallback text stands in only for a missing key. A value that does not parse, or does not fit
// Int, leaves field as it was: "70000" for the 16-bit channel count changes nothing.
template <typename Int>
void loadInteger(const SettingsStore& store, const QString& key, const QString& fallback,
                 Int& field) {
    const auto value = parseStoredInteger(storedOr(store, key, fallback));
    if (value && *value >= std::numeric_limits<Int>::min() &&
        *value <= std::numeric_limits<Int>::max())
        field = static_cast<Int>(*value);
}

// A name an older version stored as a Windows path ("C:\\Radio.wav") names nothing here.
bool isWindowsPath(const QString& name) {
    // The pattern is static, so it is compiled once. It matches a letter, a colon and a backslash
    // or slash at the start, so "C:/Radio.wav" matches and "Radio.wav" does not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(name).hasMatch();
}

} // namespace

std::optional<long long> parseStoredInteger(const QString& text) {
    bool ok = false;
    // Surrounding blanks are dropped and only base 10 is read: " 44100 " gives 44100, while "0x10"
    // or empty text gives nothing.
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
    // Any other text is read as a number, with nonzero meaning true: "1" and "-2.5" give true, "0"
    // gives false, and "yes" gives nothing.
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
    // A Windows-style path goes back to the bare default name, which proposedSaveName places in
    // the recordings folder.
    if (isWindowsPath(settings.waveFileName))
        settings.waveFileName = kDefaultWaveFileName;
    // A missing key reads as the default's text; text that parses to nothing leaves automaticSave
    // as it was.
    if (const auto value = parseStoredBoolean(
            storedOr(store, kAutomaticSave, storedBooleanText(kDefaultAutomaticSave))))
        settings.automaticSave = *value;
}

void loadRecordingSettings(RecordingSettings& settings, const SettingsStore& store) {
    loadInteger(store, kRate, QString::number(kDefaultSampleRate), settings.sampleRate);
    loadInteger(store, kChannels, QString::number(kDefaultChannelCount), settings.channelCount);
    loadInteger(store, kResolution, QString::number(kDefaultBitsPerSample), settings.bitsPerSample);
    // Only formats the settings window offers are taken: any other value loads as the default,
    // since the device would record the default anyway while the value claimed otherwise, and
    // so the default is what is written back.
    if (!isOfferedSampleRate(settings.sampleRate))
        settings.sampleRate = kDefaultSampleRate;
    // A stored Channels of 3 loads as 2, and a Resolution of 24 loads as 16.
    if (settings.channelCount != 1 && settings.channelCount != 2)
        settings.channelCount = kDefaultChannelCount;
    if (settings.bitsPerSample != 8 && settings.bitsPerSample != 16)
        settings.bitsPerSample = kDefaultBitsPerSample;
    // Unlike the other fields, a missing or unknown format always loads as WAV instead of leaving
    // the field unchanged.
    settings.saveFormat =
        saveFormatFromStoredText(storedOr(store, kSaveFormat, QString())).value_or(SaveFormat::Wav);
    // The saving settings are read last, through the same function that serves alone for those two
    // keys.
    loadSavingSettings(settings, store);
}

bool isOfferedSampleRate(int rate) {
    return std::find(kOfferedSampleRates.begin(), kOfferedSampleRates.end(), rate) !=
           kOfferedSampleRates.end();
}

std::optional<SaveFormat> saveFormatFromStoredText(const QString& text) {
    // The text is trimmed and compared with each extension in any letter case: " flac " gives
    // FLAC, "OGG" gives OggVorbis, and "Vorbis" gives nothing.
    for (const SaveFormatType& type : kSaveFormats)
        if (text.trimmed().compare(type.extension, Qt::CaseInsensitive) == 0)
            return type.format;
    return std::nullopt;
}

QString storedSaveFormatText(SaveFormat format) {
    // The store keeps a format as its file extension in capitals: "WAV", "FLAC", "OGG", ...
    return extensionOf(format).toUpper();
}

bool storeRecordingSettings(const RecordingSettings& settings, SettingsStore& store) {
    store.write(kRate, QString::number(settings.sampleRate));
    store.write(kChannels, QString::number(settings.channelCount));
    store.write(kResolution, QString::number(settings.bitsPerSample));
    store.write(kWaveFileName, settings.waveFileName);
    store.write(kAutomaticSave, storedBooleanText(settings.automaticSave));
    store.write(kSaveFormat, storedSaveFormatText(settings.saveFormat));
    // Each value is written as text; the result is only that of flush, which makes the values
    // durable.
    return store.flush();
}

} // namespace quillora
