// SPDX-License-Identifier: GPL-3.0-or-later
// A save's file is made under a short name of its own beside the target and listed among the
// spools until it is in place: any name the file system takes can be saved, and what a killed run
// left half written is removed at the next start, and nothing else.
#include "platform/mci/left_captures.h"
#include "platform/mci/mci.h"
#include "platform/mci/sound_encoder.h"
#include "platform/mci/wave_device.h"
#include "support/files.h"
#include "support/sound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace quillora;

namespace {

// A capture as the recorder leaves it among the spools: one second of a tone.
QString writeCapture(const QString& spools) {
    QDir().mkpath(spools);
    const QString path = QDir(spools).filePath("capture-abc123.wav");
    return test::writeToneFile(path, 440, 1.0, test::ToneFormat::Wav) ? path : QString();
}

// A name of exactly bytes bytes in the file system's encoding, mostly Chinese (three bytes a
// character), ending in extension.
QString nameOfBytes(int bytes, const QString& extension) {
    QString name;
    const QString words = QStringLiteral("英语听力练习录音");
    for (int i = 0;
         QFile::encodeName(name + words[i % words.size()] + "." + extension).size() <= bytes; ++i)
        name += words[i % words.size()];
    while (QFile::encodeName(name + "." + extension).size() < bytes)
        name += QLatin1Char('x');
    return name + "." + extension;
}

// The entries of the list of partial files kept among the spools.
QStringList listed(const QString& spools) {
    return QDir(QDir(spools).filePath("partial-saves")).entryList(QDir::Files | QDir::Hidden);
}

QStringList hiddenPartials(const QString& folder) {
    return QDir(folder).entryList({".quillora-*.partial"}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(PartialFiles, AnyNameTheFileSystemTakesIsSavedInEveryFormat) {
    QTemporaryDir home;
    const QString spools = home.filePath("spool");
    const QString capture = writeCapture(spools);
    ASSERT_FALSE(capture.isEmpty());
    QTemporaryDir other(QStringLiteral("/dev/shm/quillora-test-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const struct {
        const char* how;
        QString folder;
        SaveFormat format;
        const char* extension;
    } routes[] = {{"WAV, a link of the spool", home.filePath("music"), SaveFormat::Wav, "wav"},
                  {"WAV, copied to another file system", other.path(), SaveFormat::Wav, "wav"},
                  {"MP3, encoded", home.filePath("music"), SaveFormat::Mp3, "mp3"},
                  {"FLAC, encoded", other.path(), SaveFormat::Flac, "flac"}};
    for (const auto& route : routes) {
        for (const int bytes : {238, 255}) {
            const QString name = nameOfBytes(bytes, QString::fromLatin1(route.extension));
            SCOPED_TRACE(std::string(route.how) + ", " + std::to_string(bytes) + " bytes");
            ASSERT_EQ(QFile::encodeName(name).size(), bytes);
            QDir().mkpath(route.folder);
            const QString target = QDir(route.folder).filePath(name);
            if (route.format == SaveFormat::Wav) {
                ASSERT_EQ(saveCaptureFile(capture, target, WaveFormat{}), mci::kOk);
            } else {
                QString error;
                ASSERT_TRUE(encodeRecording(capture, target, route.format, {}, {}, nullptr, &error))
                    << error.toStdString();
            }
            EXPECT_NEAR(static_cast<double>(test::framesOf(target)), 44100, 2000);
            EXPECT_EQ(QDir(route.folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
            EXPECT_TRUE(listed(spools).isEmpty());
            QFile::remove(target);
        }
    }
    EXPECT_TRUE(QFile::exists(capture));
}

// A run killed while it encodes leaves its partial file in the user's folder; the next start
// removes it, but only while it is still the file that run made, and never the file of a save
// still under way, nor a file of the user's that merely looks like one.
TEST(PartialFiles, TheNextStartRemovesWhatAKilledEncodingLeftAndNothingElse) {
    const struct {
        const char* name;
        bool killed;
        bool replacedSince; // a file of the user's put under the same name after the kill
        bool removed;
    } cases[] = {{"killed", true, false, true},
                 {"killed, then another file of that name", true, true, false},
                 {"still encoding", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString spools = home.filePath("spool");
        const QString capture = writeCapture(spools);
        ASSERT_FALSE(capture.isEmpty());
        const QString music = home.filePath("music");
        QDir().mkpath(music);
        const QString lookalike = QDir(music).filePath(".quillora-abcdefghij.partial");
        ASSERT_TRUE(test::writeFile(lookalike, "the user's own"));

        QProcess encoder;
        encoder.start(QStringLiteral(QUILLORA_KILLED_ENCODER),
                      {capture, QDir(music).filePath("录音.mp3")});
        ASSERT_TRUE(encoder.waitForReadyRead(10000));
        ASSERT_EQ(encoder.readAll().trimmed(), "encoding");
        QStringList left = hiddenPartials(music);
        left.removeOne(QFileInfo(lookalike).fileName());
        ASSERT_EQ(left.size(), 1);
        const QString partial = QDir(music).filePath(left.front());
        ASSERT_EQ(listed(spools).size(), 1);
        if (c.killed) {
            ::kill(static_cast<pid_t>(encoder.processId()), SIGKILL);
            encoder.waitForFinished();
        }
        if (c.replacedSince) {
            ASSERT_TRUE(QFile::remove(partial));
            ASSERT_TRUE(test::writeFile(partial, "made by someone else"));
        }

        const QList<LeftCapture> offered = collectLeftCaptures(spools); // what a start does
        EXPECT_EQ(QFile::exists(partial), !c.removed);
        EXPECT_TRUE(QFile::exists(lookalike));
        EXPECT_FALSE(QFile::exists(QDir(music).filePath("录音.mp3")));
        ASSERT_EQ(offered.size(), 1); // the recording itself waits to be saved
        EXPECT_EQ(offered.front().path, capture);
        EXPECT_EQ(listed(spools).size(), c.killed ? 0 : 1);
        if (!c.killed) {
            ::kill(static_cast<pid_t>(encoder.processId()), SIGKILL);
            encoder.waitForFinished();
        }
    }
}

// An older version turned a spool past 4 GiB into RF64 through a copy beside it; a run that ended
// during that copy left half of it, which the next start removes. The spool itself stays.
TEST(PartialFiles, HalfMadeCopiesOfASpoolGoAtTheNextStart) {
    QTemporaryDir spools;
    const QString capture = writeCapture(spools.path());
    ASSERT_FALSE(capture.isEmpty());
    const QStringList halves = {capture + ".rf64", capture + ".copy"};
    for (const QString& half : halves)
        ASSERT_TRUE(QFile::copy(capture, half));
    const QString alone = spools.filePath("capture-gone99.wav.rf64"); // its spool is not there
    ASSERT_TRUE(QFile::copy(capture, alone));

    ASSERT_EQ(collectLeftCaptures(spools.path()).size(), 1);
    for (const QString& half : halves)
        EXPECT_FALSE(QFile::exists(half)) << half.toStdString();
    EXPECT_TRUE(QFile::exists(alone));
    EXPECT_TRUE(QFile::exists(capture));
}
