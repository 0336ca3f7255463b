// SPDX-License-Identifier: GPL-3.0-or-later
// The save formats as the user meets them: file name extensions and the save dialogs' types.
#include "recording/core/save_formats.h"

#include <gtest/gtest.h>

using namespace quillora;

// The extension is matched regardless of letter case, and only the last one counts ("a.tar.opus"
// is Opus). An unknown extension, a bare "mp3" with no dot and a dot inside a folder name all give
// Wav.
TEST(SaveFormats, TheNamesExtensionGivesTheFormatAndAnyOtherNameIsWav) {
    const struct {
        const char* fileName;
        SaveFormat format;
    } cases[] = {{"a.FLAC", SaveFormat::Flac},    {"/x/录音.ogg", SaveFormat::OggVorbis},
                 {"a.opus", SaveFormat::Opus},    {"a.Mp3", SaveFormat::Mp3},
                 {"a.wav", SaveFormat::Wav},      {"a.aac", SaveFormat::Wav},
                 {"mp3", SaveFormat::Wav},        {"/x.flac/a", SaveFormat::Wav},
                 {"a.tar.opus", SaveFormat::Opus}};
    for (const auto& c : cases)
        EXPECT_EQ(saveFormatOfFileName(QString::fromUtf8(c.fileName)), c.format) << c.fileName;
}

TEST(SaveFormats, EachFormatsExtensionNamesItAgainAndReplacesAnyOther) {
    // For every listed format, its extension maps back to that format. withExtensionOf replaces
    // only the last extension ("a.b.wav" becomes "a.b.flac") and appends one when the name has
    // none.
    for (const SaveFormatType& type : kSaveFormats) {
        SCOPED_TRACE(type.extension.data());
        EXPECT_EQ(extensionOf(type.format), QString(type.extension));
        EXPECT_EQ(saveFormatOfFileName(QStringLiteral("a.") + type.extension), type.format);
        EXPECT_EQ(withExtensionOf(QStringLiteral("/录音/a.b.wav"), type.format),
                  QStringLiteral("/录音/a.b.") + type.extension);
        EXPECT_EQ(withExtensionOf(QStringLiteral("Radio"), type.format),
                  QStringLiteral("Radio.") + type.extension);
    }
}

TEST(SaveFormats, TheSaveDialogsOfferEveryFormatWavFirst) {
    // The filter lists label and pattern pairs separated by "|", with WAV first.
    EXPECT_EQ(saveDialogFilter(),
              QStringLiteral("WAV file (*.wav*)|*.wav|FLAC file (*.flac)|*.flac|"
                             "Ogg Vorbis file (*.ogg)|*.ogg|Opus file "
                             "(*.opus)|*.opus|MP3 file (*.mp3)|*.mp3"));
}
