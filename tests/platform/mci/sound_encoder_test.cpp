// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a capture in the formats people keep, through libsndfile, on real files.
#include "platform/mci/sound_encoder.h"
#include "support/sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

using namespace quillora;

namespace {

// A capture as the recorder leaves it: a plain WAV of a 440 Hz tone.
QString writeCapture(const QString& path, int rate, int channels, int bits, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // WAV keeps 8-bit samples unsigned, so 8 bits becomes unsigned PCM and any other depth is
    // written as 16-bit.
    info.format = SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    // The frame count is truncated. For example, 2.0 s at 44100 Hz gives 88200 frames, and with
    // two channels the vector holds 176400 interleaved samples.
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    // Samples are interleaved, so i / channels is the frame index and every channel of a frame
    // gets the same value. For example, with stereo, i = 3 is frame 1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * static_cast<float>(std::sin(
                                2 * std::numbers::pi * 440 *
                                static_cast<double>(i / static_cast<size_t>(channels)) / rate));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return path;
}

// Holds what openSound could read back. ok turns true only once the file has opened, and title
// stays empty when the file has none.
struct Opened {
    SF_INFO info{};
    QString title;
    bool ok = false;
};

Opened openSound(const QString& path) {
    Opened opened;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &opened.info);
    if (!file)
        return opened;
    // sf_get_string gives null when the container carries no title, which leaves the title empty.
    if (const char* title = sf_get_string(file, SF_STR_TITLE))
        opened.title = QString::fromUtf8(title);
    sf_close(file);
    opened.ok = true;
    return opened;
}

} // namespace

TEST(SoundEncoder, EncodesEveryFormatWithTheCapturesChannelsAndAPlayableTone) {
    QTemporaryDir folder;
    const struct {
        SaveFormat format;
        const char* extension;
        int rate, channels, bits;
        int savedRate;
        int container;
        bool titleReadBack; // libsndfile reads the title back from this container
    } cases[] = {
        {SaveFormat::Wav, "wav", 44100, 2, 16, 44100, SF_FORMAT_WAV, false},
        {SaveFormat::Flac, "flac", 44100, 2, 16, 44100, SF_FORMAT_FLAC, true},
        {SaveFormat::Flac, "flac", 8000, 1, 8, 8000, SF_FORMAT_FLAC, true},
        {SaveFormat::OggVorbis, "ogg", 22050, 2, 16, 22050, SF_FORMAT_OGG, true},
        {SaveFormat::Opus, "opus", 44100, 2, 16, 48000, SF_FORMAT_OGG, false},
        {SaveFormat::Opus, "opus", 11025, 1, 8, 12000, SF_FORMAT_OGG, false},
        {SaveFormat::Mp3, "mp3", 44100, 2, 16, 44100, SF_FORMAT_MPEG, false},
    };
    // Every case writes its capture to the same capture.wav, so each case replaces the previous
    // case's capture.
    for (const auto& c : cases) {
        // The name mixes non-Latin characters, a blank, the rate and the bits, so cases that share
        // an extension still get distinct names. For example, the third case is "录音 8000 8.flac".
        const QString name =
            QStringLiteral("录音 %1 %2.%3").arg(c.rate).arg(c.bits).arg(c.extension);
        SCOPED_TRACE(name.toStdString());
        const QString capture =
            writeCapture(folder.filePath("capture.wav"), c.rate, c.channels, c.bits, 2.0);
        ASSERT_FALSE(capture.isEmpty());
        const QString saved = folder.filePath(name);
        double lastProgress = 0;
        bool progressOrdered = true;
        const RecordingTags tags{QStringLiteral("BBC World Service"),
                                 QStringLiteral("2026-12-15T18:00:00"), QStringLiteral("Quillora")};
        QString error;
        ASSERT_TRUE(encodeRecording(
            capture, saved, c.format, tags,
            [&](double done) {
                // Once a report goes backwards or past 1.0, the flag stays false for the rest of
                // the encode.
                progressOrdered = progressOrdered && done >= lastProgress && done <= 1.0;
                lastProgress = done;
            },
            nullptr, &error))
            << error.toStdString();
        EXPECT_TRUE(progressOrdered);
        // The last progress report must be exactly 1.0, not just close to it.
        EXPECT_DOUBLE_EQ(lastProgress, 1.0);

        const Opened opened = openSound(saved);
        ASSERT_TRUE(opened.ok);
        // Opus and Vorbis both sit in an Ogg container, so the container check cannot tell them
        // apart. The saved rate can: Opus turns 44100 into 48000.
        EXPECT_EQ(opened.info.format & SF_FORMAT_TYPEMASK, c.container);
        EXPECT_EQ(opened.info.channels, c.channels);
        EXPECT_EQ(opened.info.samplerate, c.savedRate);
        // Two seconds of capture must come out between 1.9 and 2.1 seconds at the saved rate.
        EXPECT_NEAR(static_cast<double>(opened.info.frames) / c.savedRate, 2.0, 0.1);
        EXPECT_NEAR(test::toneFrequency(saved), 440, 15);
        if (c.titleReadBack) {
            EXPECT_EQ(opened.title, tags.title);
        }
        // Hidden files are counted too, so exactly two files means only the capture and the saved
        // file, with no temporary leftovers. The saved file is then removed so the next case's
        // count still comes to two.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).size(), 2);
        QFile::remove(saved);
    }
}

TEST(SoundEncoder, AFailureLeavesTheCaptureAndNoPartialFile) {
    QTemporaryDir folder;
    const QString capture = writeCapture(folder.filePath("capture.wav"), 44100, 2, 16, 1.0);
    // Takes a snapshot of the capture's bytes to prove later that failed encodes leave it
    // untouched.
    const QByteArray before = [&] {
        QFile file(capture);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QDir().mkpath(folder.filePath("locked"));
    // The owner may list and enter the folder but not write into it, so creating the target there
    // fails.
    QFile::setPermissions(folder.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The flag is set before the call, so that case stops through cancellation rather than through
    // a file error.
    const std::atomic<bool> cancelled = true;
    const struct {
        const char* target;
        SaveFormat format;
        const std::atomic<bool>* cancel;
    } cases[] = {{"missing/x.flac", SaveFormat::Flac, nullptr},
                 {"locked/x.mp3", SaveFormat::Mp3, nullptr},
                 {"x.opus", SaveFormat::Opus, &cancelled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        if (::geteuid() == 0 && QByteArray(c.target).startsWith("locked"))
            continue; // root writes into a read-only folder
        QString error;
        EXPECT_FALSE(encodeRecording(capture, folder.filePath(c.target), c.format, {}, {}, c.cancel,
                                     &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(folder.filePath(c.target)));
    }
    // After all three failures, the folder holds only the capture: no partial target and no hidden
    // temporary file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files),
              QStringList{"capture.wav"});
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Each rate maps to the smallest listed Opus rate at or above it. For example, 22050 goes to
// 24000, and 8000 stays 8000.
TEST(SoundEncoder, OpusRatesGoUpToTheNextOpusRate) {
    const std::pair<int, int> rates[] = {
        {6000, 8000}, {8000, 8000}, {11025, 12000}, {22050, 24000}, {44100, 48000}};
    for (const auto& [rate, opus] : rates)
        EXPECT_EQ(opusRateFor(rate), opus) << rate;
}
