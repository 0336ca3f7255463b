// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's spool file: a plain WAV with room for RF64's sizes, turned into RF64 in place once
// it passes the plain limit, read by the program's own readers and by common tools either way.
#include "platform/decoded_sound.h"
#include "platform/mci/left_captures.h"
#include "platform/mci/sound_encoder.h"
#include "platform/mci/wave_spool.h"
#include "support/files.h"
#include "support/sound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sys/stat.h>
#include <vector>

using namespace quillora;

namespace {

// A 440 Hz tone of 16-bit stereo 44100 Hz sound, frames long, as raw bytes.
QByteArray toneBytes(qint64 frames) {
    std::vector<qint16> samples(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<qint16>(
            8000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i / 2) / 44100));
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * sizeof(qint16)));
}

// Writes sound into a spool a tenth of a second at a time, as the capture thread does, updating
// the header after each; when reopenAt is reached, the spool is closed and opened again (a
// recording stopped and taken up again).
bool writeSpool(const QString& path, const QByteArray& sound, qint64 plainLimit,
                qint64 reopenAt = -1) {
    auto spool = WaveSpool::create(path, WaveFormat{}, plainLimit);
    constexpr qint64 kBatch = 17640;
    for (qint64 at = 0; spool && at < sound.size(); at += kBatch) {
        if (reopenAt >= 0 && at >= reopenAt) {
            spool.reset();
            spool = WaveSpool::openForAppending(path, plainLimit);
            reopenAt = -1;
            if (!spool)
                return false;
        }
        const qint64 size = std::min(kBatch, sound.size() - at);
        if (spool->append(sound.constData() + at, size) != size || !spool->updateHeader())
            return false;
    }
    return spool != nullptr;
}

qint64 decodedFrames(std::unique_ptr<DecodedSound> sound) {
    if (!sound)
        return -1;
    std::vector<float> block(8192 * 2);
    qint64 frames = 0;
    for (qint64 got; (got = sound->read(block.data(), 8192)) > 0;)
        frames += got;
    return frames;
}

} // namespace

TEST(WaveSpool, IsReadByEveryReaderAsPlainWaveAndAsRf64PastItsLimit) {
    constexpr qint64 kFrames = 44100 * 3 / 2; // 1.5 s, 264 600 bytes
    const QByteArray sound = toneBytes(kFrames);
    const struct {
        const char* name;
        qint64 plainLimit;
        qint64 reopenAt;
        bool rf64;
    } cases[] = {
        {"under the real limit", kPlainWaveLimit, -1, false},
        {"exactly at its limit", sound.size(), -1, false},
        {"past a small limit", 100'000, -1, true},
        {"reopened, then past the limit", 200'000, 88'200, true},
        {"past the limit, then reopened", 50'000, 176'400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("capture-abc123.wav");
        QFile::remove(path);
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)); // the device makes it first
        const qint64 inode = test::inodeOf(path);
        ASSERT_TRUE(writeSpool(path, sound, c.plainLimit, c.reopenAt));

        // The switch happened in the file itself: the same file, no copy beside it.
        EXPECT_EQ(test::inodeOf(path), inode);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(80);
        EXPECT_EQ(head.left(4), c.rf64 ? "RF64" : "RIFF");
        EXPECT_EQ(head.mid(12, 4), c.rf64 ? "ds64" : "JUNK");
        EXPECT_EQ(head.mid(48, 4), "fmt ");
        EXPECT_EQ(file.size(), 80 + sound.size());

        EXPECT_EQ(test::framesOf(path), kFrames) << "libsndfile";
        EXPECT_NEAR(test::toneFrequency(path), 440, 5);
        EXPECT_EQ(test::outputOf("soxi", {"-s", path}), QString::number(kFrames)) << "sox";
        EXPECT_EQ(test::outputOf("ffprobe", {"-v", "error", "-show_entries", "stream=duration_ts",
                                             "-of", "csv=p=0", path}),
                  QString::number(kFrames))
            << "ffprobe";
        EXPECT_EQ(decodedFrames(openDecodedSound(path)), kFrames) << "the sentence finder";
        EXPECT_EQ(decodedFrames(openWithFfmpeg(path)), kFrames) << "FFmpeg, as the player";
        const QString encoded = folder.filePath("saved.flac");
        ASSERT_TRUE(encodeRecording(path, encoded, SaveFormat::Flac, {}));
        EXPECT_EQ(test::framesOf(encoded), kFrames) << "the encoder";
        qint64 repaired = -1;
        WaveFormat format;
        ASSERT_TRUE(repairWaveHeader(path, &repaired, &format)) << "the left recordings' scan";
        EXPECT_EQ(repaired, kFrames);
        EXPECT_EQ(format.channels, 2);
        EXPECT_EQ(format.sampleRate, 44100);
        EXPECT_EQ(test::framesOf(path), kFrames);
    }
}

// Killed between two header updates: the next start's scan makes the header give what the file
// holds, plain or RF64, and the readers find it all.
TEST(WaveSpool, AHeaderLeftBehindIsRepairedFromTheFilesSize) {
    const QByteArray sound = toneBytes(44100);
    for (const qint64 plainLimit : {kPlainWaveLimit, qint64{50'000}}) {
        SCOPED_TRACE(plainLimit);
        QTemporaryDir folder;
        const QString path = folder.filePath("capture-abc123.wav");
        {
            auto spool = WaveSpool::create(path, WaveFormat{}, plainLimit);
            ASSERT_TRUE(spool);
            ASSERT_EQ(spool->append(sound.constData(), 88'200), 88'200);
            ASSERT_TRUE(spool->updateHeader());
            ASSERT_EQ(spool->append(sound.constData() + 88'200, 88'200), 88'200);
        }
        EXPECT_EQ(test::framesOf(path), 22050);
        qint64 frames = 0;
        ASSERT_TRUE(repairWaveHeader(path, &frames));
        EXPECT_EQ(frames, 44100);
        EXPECT_EQ(test::framesOf(path), 44100);
        EXPECT_EQ(test::outputOf("soxi", {"-s", path}), "44100");
    }
}
