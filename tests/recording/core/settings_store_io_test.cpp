// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/settings_store_io.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace quillora;

// An empty store still overwrites every field with its default: the earlier 8000 Hz, mono, 8 bits,
// "x.wav" and manual save all give way to 44100, 2, 16, "Radio.wav" and automatic save.
TEST(SettingsStoreIo, FirstRunGivesTheDefaults) {
    fakes::MemorySettingsStore store;
    RecordingSettings settings;
    settings.sampleRate = 8000;
    settings.channelCount = 1;
    settings.bitsPerSample = 8;
    settings.waveFileName = QStringLiteral("x.wav");
    settings.automaticSave = false;

    loadRecordingSettings(settings, store);

    EXPECT_EQ(settings.sampleRate, 44100);
    EXPECT_EQ(settings.channelCount, 2);
    EXPECT_EQ(settings.bitsPerSample, 16);
    EXPECT_EQ(settings.waveFileName, QStringLiteral("Radio.wav"));
    EXPECT_TRUE(settings.automaticSave);
}

TEST(SettingsStoreIo, SaveWritesTheKeysAsTextInOrderAndLoadReadsThemBack) {
    fakes::MemorySettingsStore store;
    RecordingSettings saved;
    saved.sampleRate = 11025;
    saved.channelCount = 1;
    saved.bitsPerSample = 8;
    saved.waveFileName = QStringLiteral("/tmp/录音 一.wav");
    saved.automaticSave = false;

    // Saving to a writable store reports true.
    EXPECT_TRUE(storeRecordingSettings(saved, store));

    // SaveFormat is written last even though this test never sets it, so a save always writes all
    // six keys.
    EXPECT_EQ(store.writeOrder, (QStringList{"Rate", "Channels", "Resolution", "WaveFileName",
                                             "WaveAutomaticSave", "SaveFormat"}));
    EXPECT_EQ(store.values["Rate"], "11025");
    EXPECT_EQ(store.values["Channels"], "1");
    EXPECT_EQ(store.values["Resolution"], "8");
    EXPECT_EQ(store.values["WaveFileName"], QStringLiteral("/tmp/录音 一.wav"));
    // The boolean is written as capitalised text, not as a number.
    EXPECT_EQ(store.values["WaveAutomaticSave"], "False");
    // All six writes are followed by a single flush.
    EXPECT_EQ(store.flushes, 1);

    RecordingSettings loaded;
    loadRecordingSettings(loaded, store);
    EXPECT_EQ(loaded.sampleRate, 11025);
    EXPECT_EQ(loaded.channelCount, 1);
    EXPECT_EQ(loaded.bitsPerSample, 8);
    EXPECT_EQ(loaded.waveFileName, saved.waveFileName);
    EXPECT_FALSE(loaded.automaticSave);
}

// Both words are matched in any letter case. A number is false only when it is zero, so 7 and -1
// are true; any other text, including empty text and "Truely", gives nullopt.
TEST(SettingsStoreIo, BooleanAcceptsAnyLetterCaseAndNumbers) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {{"True", true},
                 {"TRUE", true},
                 {"true", true},
                 {"False", false},
                 {"fAlSe", false},
                 {"0", false},
                 {"7", true},
                 {"-1", true},
                 {"yes", std::nullopt},
                 {"", std::nullopt},
                 {"Truely", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(parseStoredBoolean(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Unlike an absent key, which brings the default, a value that cannot be read leaves its field
// alone. Here that is a word, a fraction, and a channel count that does not fit 16 bits.
TEST(SettingsStoreIo, UnparsableValuesLeaveTheFieldsAsTheyWere) {
    fakes::MemorySettingsStore store;
    store.values = {{"Rate", "fast"},
                    {"Channels", "70000"}, // beyond a 16-bit field
                    {"Resolution", "8.5"},
                    {"WaveAutomaticSave", "maybe"}};
    RecordingSettings settings;
    settings.sampleRate = 22050;
    settings.channelCount = 1;
    settings.bitsPerSample = 8;
    settings.automaticSave = false;

    loadRecordingSettings(settings, store);

    EXPECT_EQ(settings.sampleRate, 22050);
    EXPECT_EQ(settings.channelCount, 1);
    EXPECT_EQ(settings.bitsPerSample, 8);
    EXPECT_FALSE(settings.automaticSave);
}

// In these cases only 6000, 8000, 11025 and 22050 load as rates, and any other rate gives 44100. A
// channel count other than 1 gives 2, and a resolution other than 8 gives 16.
TEST(SettingsStoreIo, OnlyFormatsTheSettingsWindowOffersLoadAndOthersAreNotWrittenBack) {
    const struct {
        const char* key;
        const char* stored;
        int loaded; // the field after loading
    } cases[] = {{"Rate", "0", 44100},     {"Rate", "-8000", 44100}, {"Rate", "96000", 44100},
                 {"Rate", "12345", 44100}, {"Rate", "6000", 6000},   {"Rate", "8000", 8000},
                 {"Rate", "11025", 11025}, {"Rate", "22050", 22050}, {"Channels", "0", 2},
                 {"Channels", "-1", 2},    {"Channels", "7", 2},     {"Channels", "1", 1},
                 {"Resolution", "24", 16}, {"Resolution", "0", 16},  {"Resolution", "8", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        fakes::MemorySettingsStore store;
        store.values = {{c.key, c.stored}};
        RecordingSettings settings;
        loadRecordingSettings(settings, store);
        const QString key = QString::fromLatin1(c.key);
        // The field checked is the one the case's key loads into.
        const int loaded = key == "Rate"       ? settings.sampleRate
                           : key == "Channels" ? settings.channelCount
                                               : settings.bitsPerSample;
        EXPECT_EQ(loaded, c.loaded);
        // Writing back stores the loaded value, so a refused value such as "96000" is replaced in
        // the store by "44100".
        EXPECT_TRUE(storeRecordingSettings(settings, store));
        EXPECT_EQ(store.values[key], QString::number(c.loaded));
    }
}

// The format name is matched regardless of letter case ("ogg" loads OggVorbis) and written back in
// capitals ("OGG"). The field starts as Mp3 so that an absent key visibly resets it to Wav.
TEST(SettingsStoreIo, TheSaveFormatLoadsByItsNameAndIsWavWhenAbsentOrUnknown) {
    const struct {
        const char* stored; // nullptr: no key, as in a settings file of an earlier version
        SaveFormat loaded;
        const char* written;
    } cases[] = {{nullptr, SaveFormat::Wav, "WAV"},     {"FLAC", SaveFormat::Flac, "FLAC"},
                 {"ogg", SaveFormat::OggVorbis, "OGG"}, {"OPUS", SaveFormat::Opus, "OPUS"},
                 {"MP3", SaveFormat::Mp3, "MP3"},       {"AAC", SaveFormat::Wav, "WAV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        fakes::MemorySettingsStore store;
        if (c.stored)
            store.values = {{"SaveFormat", QString::fromLatin1(c.stored)}};
        RecordingSettings settings;
        settings.saveFormat = SaveFormat::Mp3;
        loadRecordingSettings(settings, store);
        EXPECT_EQ(settings.saveFormat, c.loaded);
        storeRecordingSettings(settings, store);
        EXPECT_EQ(store.values["SaveFormat"], QString::fromLatin1(c.written));
    }
}

// With the store made unwritable, the save returns false.
TEST(SettingsStoreIo, AStoreThatCannotBeWrittenIsSaid) {
    fakes::MemorySettingsStore store;
    store.writable = false;
    EXPECT_FALSE(storeRecordingSettings(RecordingSettings{}, store));
}

// A stored name that starts with a drive letter and a colon, followed by either kind of slash,
// loads as the bare "Radio.wav"; an absolute path without a drive letter is kept as stored.
TEST(SettingsStoreIo, AWindowsPathAnOlderVersionStoredLoadsAsTheBareDefaultName) {
    fakes::MemorySettingsStore store;
    for (const char* stored : {"C:\\Radio.wav", "d:/music/plan.wav"}) {
        // The same store is reused, and each write replaces the WaveFileName written before it.
        store.write(QStringLiteral("WaveFileName"), QString::fromLatin1(stored));
        RecordingSettings settings;
        loadRecordingSettings(settings, store);
        EXPECT_EQ(settings.waveFileName, QStringLiteral("Radio.wav")) << stored;
    }
    store.write(QStringLiteral("WaveFileName"), QStringLiteral("/home/u/plan.wav"));
    RecordingSettings settings;
    loadRecordingSettings(settings, store);
    EXPECT_EQ(settings.waveFileName, QStringLiteral("/home/u/plan.wav"));
}
