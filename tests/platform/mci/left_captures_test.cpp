// SPDX-License-Identifier: GPL-3.0-or-later
// Spools that earlier runs left behind: found, repaired from what they hold, or left alone.
#include "platform/mci/left_captures.h"
#include "platform/mci/wave_device.h"
#include "support/files.h"
#include "support/sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace quillora;

namespace {

// A 16-bit stereo 44100 Hz spool of headerSeconds, then moreBytes of sound its header does not
// count, as a run killed between two header updates leaves it.
void writeSpool(const QString& path, double headerSeconds, qint64 moreBytes) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> frames(static_cast<size_t>(headerSeconds * 44100) * 2, 1000);
    sf_writef_short(file, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
    sf_close(file);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::Append));
    raw.write(QByteArray(static_cast<int>(moreBytes), '\x01'));
}

} // namespace

TEST(LeftCaptures, AKilledRunsSpoolIsRepairedFromItsSizeToWholeFrames) {
    QTemporaryDir folder;
    const QString spool = folder.filePath("capture-abc123.wav");
    writeSpool(spool, 1.0, 44100 * 4 / 2 + 3); // half a second more, and a partial frame
    ASSERT_EQ(test::framesOf(spool), 44100);

    const QList<LeftCapture> left = collectLeftCaptures(folder.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().path, spool);
    EXPECT_EQ(left.front().frames, 66150);
    EXPECT_EQ(left.front().milliseconds(), 1500);
    EXPECT_EQ(left.front().format.channels, 2);
    EXPECT_EQ(left.front().format.sampleRate, 44100);
    EXPECT_EQ(test::framesOf(spool), 66150);
    EXPECT_EQ(QFileInfo(spool).size() % 4, 44 % 4); // the partial frame is cut off
}

TEST(LeftCaptures, SpoolsOfRunningDevicesAreNotTouchedAndEmptyOnesGo) {
    QTemporaryDir folder;
    WaveDevice running(QStringLiteral("@DEFAULT_MONITOR@"), folder.path()); // holds its spool
    const QString runningSpool = running.spoolPath();
    writeSpool(runningSpool, 0.5, 4000); // as if it were recording now
    const QString empty = folder.filePath("capture-empty1.wav");
    ASSERT_TRUE(test::writeFile(empty, QByteArray()));
    const QString headerOnly = folder.filePath("capture-header.wav");
    writeSpool(headerOnly, 0, 0);
    const QString stranger = folder.filePath("capture-notwav.wav");
    ASSERT_TRUE(test::writeFile(stranger, "not a recording"));

    EXPECT_TRUE(collectLeftCaptures(folder.path()).isEmpty());
    EXPECT_EQ(test::framesOf(runningSpool),
              22050); // its header left as the running device wrote it
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_FALSE(QFile::exists(headerOnly));
    EXPECT_TRUE(QFile::exists(stranger));
}

// A run that ended while encoding a save leaves the recording under two names: its spool and the
// copy staged for the encoder, which shares the spool's storage. It is offered once.
TEST(LeftCaptures, ACopyStagedForEncodingIsOfferedOnceAndAnOwnCopyToo) {
    QTemporaryDir folder;
    const QString spool = folder.filePath("capture-abc123.wav");
    writeSpool(spool, 1.0, 0);
    const QString staged = folder.filePath("capture-saving-1.wav");
    ASSERT_EQ(saveCaptureFile(spool, staged, WaveFormat{}), 0);
    const QString alone = folder.filePath("capture-saving-2.wav");
    ASSERT_TRUE(QFile::copy(spool, alone)); // a copy of its own on another file system

    const QList<LeftCapture> left = collectLeftCaptures(folder.path());
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].frames, 44100);
    EXPECT_EQ(left[1].frames, 44100);
    EXPECT_EQ(QFile::exists(spool) + QFile::exists(staged), 1);
    EXPECT_TRUE(QFile::exists(alone));
}
