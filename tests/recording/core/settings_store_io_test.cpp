#include "platform/fakes/fakes.h"
#include "recording/core/settings_store_io.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(SettingsStoreIo, FirstRunGivesTheDefaults) {
    fakes::MemorySettingsStore store;
    RecordingSettings settings;
    settings.SampleRate = 8000;
    settings.ChannelCount = 1;
    settings.BitsPerSample = 8;
    settings.WaveFileName = QStringLiteral("x.wav");
    settings.AutomaticSave = false;

    LoadSettings(settings, store);

    EXPECT_EQ(settings.SampleRate, 44100);
    EXPECT_EQ(settings.ChannelCount, 2);
    EXPECT_EQ(settings.BitsPerSample, 16);
    EXPECT_EQ(settings.WaveFileName, QStringLiteral("C:\\Radio.wav"));
    EXPECT_TRUE(settings.AutomaticSave);
}

TEST(SettingsStoreIo, SaveWritesTheFiveKeysAsTextInOrderAndLoadReadsThemBack) {
    fakes::MemorySettingsStore store;
    RecordingSettings saved;
    saved.SampleRate = 11025;
    saved.ChannelCount = 1;
    saved.BitsPerSample = 8;
    saved.WaveFileName = QStringLiteral("/tmp/录音 一.wav");
    saved.AutomaticSave = false;

    SaveSettings(saved, store);

    EXPECT_EQ(store.writeOrder,
              (QStringList{"Rate", "Channels", "Resolution", "WaveFileName", "WaveAutomaticSave"}));
    EXPECT_EQ(store.values["Rate"], "11025");
    EXPECT_EQ(store.values["Channels"], "1");
    EXPECT_EQ(store.values["Resolution"], "8");
    EXPECT_EQ(store.values["WaveFileName"], QStringLiteral("/tmp/录音 一.wav"));
    EXPECT_EQ(store.values["WaveAutomaticSave"], "False");
    EXPECT_EQ(store.flushes, 1);

    RecordingSettings loaded;
    LoadSettings(loaded, store);
    EXPECT_EQ(loaded.SampleRate, 11025);
    EXPECT_EQ(loaded.ChannelCount, 1);
    EXPECT_EQ(loaded.BitsPerSample, 8);
    EXPECT_EQ(loaded.WaveFileName, saved.WaveFileName);
    EXPECT_FALSE(loaded.AutomaticSave);
}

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

TEST(SettingsStoreIo, UnparsableValuesLeaveTheFieldsAsTheyWere) {
    fakes::MemorySettingsStore store;
    store.values = {{"Rate", "fast"},
                    {"Channels", "70000"}, // beyond a 16-bit field
                    {"Resolution", "8.5"},
                    {"WaveAutomaticSave", "maybe"}};
    RecordingSettings settings;
    settings.SampleRate = 22050;
    settings.ChannelCount = 1;
    settings.BitsPerSample = 8;
    settings.AutomaticSave = false;

    LoadSettings(settings, store);

    EXPECT_EQ(settings.SampleRate, 22050);
    EXPECT_EQ(settings.ChannelCount, 1);
    EXPECT_EQ(settings.BitsPerSample, 8);
    EXPECT_FALSE(settings.AutomaticSave);
}

TEST(SettingsStoreIo, OddButNumericStoredRateIsKept) {
    fakes::MemorySettingsStore store;
    store.values = {{"Rate", "12345"}};
    RecordingSettings settings;
    LoadSettings(settings, store);
    EXPECT_EQ(settings.SampleRate, 12345);
}

TEST(SettingsStoreIo, ValuesNoDeviceRecordsWithLoadAsTheDefaultsAndAreNotSavedAgain) {
    const struct {
        const char* key;
        const char* stored;
        int loaded; // the field after loading
    } cases[] = {{"Rate", "0", 44100},     {"Rate", "-8000", 44100}, {"Rate", "96000", 96000},
                 {"Channels", "0", 2},     {"Channels", "-1", 2},    {"Channels", "1", 1},
                 {"Resolution", "24", 16}, {"Resolution", "0", 16},  {"Resolution", "8", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        fakes::MemorySettingsStore store;
        store.values = {{c.key, c.stored}};
        RecordingSettings settings;
        LoadSettings(settings, store);
        const QString key = QString::fromLatin1(c.key);
        const int loaded = key == "Rate"       ? settings.SampleRate
                           : key == "Channels" ? settings.ChannelCount
                                               : settings.BitsPerSample;
        EXPECT_EQ(loaded, c.loaded);
        SaveSettings(settings, store);
        EXPECT_EQ(store.values[key], QString::number(c.loaded));
    }
}
