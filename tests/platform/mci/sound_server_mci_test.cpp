// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-audio device on the private sound server: a tone played into the null sink is recorded
// from its monitor.
#include "platform/mci/left_captures.h"
#include "platform/mci/mci.h"
#include "platform/mci/sound_server_mci.h"
#include "support/files.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace quillora;

namespace {

class WaveDeviceTest : public ::testing::Test {
protected:
    QString status(const char* item) {
        QString answer;
        EXPECT_EQ(mci.send(QStringLiteral("status capture ") + QLatin1String(item), &answer),
                  mci::kOk)
            << item;
        return answer;
    }

    void openWithFormat(int bits, int channels, int rate) {
        ASSERT_EQ(mci.send("close all"), mci::kOk);
        ASSERT_EQ(mci.send("open new type waveaudio alias capture"), mci::kOk);
        ASSERT_EQ(mci.send("seek capture to start"), mci::kOk);
        const int align = bits * channels / 8;
        ASSERT_EQ(mci.send(QStringLiteral("set capture alignment %1 bitspersample %2 samplespersec "
                                          "%3 channels %4 bytespersec %5")
                               .arg(align)
                               .arg(bits)
                               .arg(rate)
                               .arg(channels)
                               .arg(align * rate)),
                  mci::kOk);
    }

    void recordFor(int ms) {
        ASSERT_EQ(mci.send("record capture"), mci::kOk);
        EXPECT_EQ(status("mode"), "recording");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ASSERT_EQ(mci.send("stop capture"), mci::kOk);
        EXPECT_EQ(status("mode"), "stopped");
    }

    QTemporaryDir folder;
    SoundServerMci mci{test::kTestMonitor, folder.filePath(QStringLiteral("spool"))};
};

// Waits until a recording device reports that it stopped.
bool endsOnItsOwn(Mci& device, int timeoutMs = 5000) {
    return test::waitUntil(
        [&] {
            QString mode;
            device.send("status capture mode", &mode);
            return mode == "stopped";
        },
        timeoutMs);
}

SF_INFO infoOf(const QString& path) {
    SF_INFO info{};
    if (SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info))
        sf_close(file);
    return info;
}

// The permission bits of a file.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST_F(WaveDeviceTest, RecordsTheToneInTheChosenFormatsAndSavesIt) {
    ::umask(022);
    test::TonePlayer tone(440);
    ASSERT_TRUE(tone.playing()) << "the private sound server is not running";
    const struct {
        int bits, channels, rate, subformat;
    } formats[] = {{8, 1, 6000, SF_FORMAT_PCM_U8}, {16, 2, 44100, SF_FORMAT_PCM_16}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.rate);
        openWithFormat(f.bits, f.channels, f.rate);
        recordFor(1500);

        ASSERT_EQ(mci.send("set capture time format ms"), mci::kOk);
        const qint64 ms = status("length").toLongLong();
        EXPECT_GT(ms, 1000);
        EXPECT_LT(ms, 3000);
        EXPECT_EQ(status("position"), QString::number(ms)); // right after stop: the length
        ASSERT_EQ(mci.send("set capture time format bytes"), mci::kOk);
        const qint64 bytes = status("length").toLongLong();
        const qint64 align = f.bits * f.channels / 8;
        EXPECT_EQ(bytes % align, 0);
        EXPECT_EQ(bytes / align * 1000 / f.rate, ms);

        const QString saved = folder.filePath(QStringLiteral("with blank/录音.wav"));
        QDir().mkpath(folder.filePath(QStringLiteral("with blank")));
        ASSERT_EQ(mci.send("save capture " + saved), mci::kOk);
        const SF_INFO info = infoOf(saved);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | f.subformat);
        // Plain PCM that every tool reads: format tag 1, and the sound right after an 80-byte
        // header whose JUNK chunk keeps room for RF64's sizes.
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(80);
        EXPECT_TRUE(header.startsWith("RIFF") && header.mid(8, 8) == "WAVEJUNK");
        EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + 4), 72 + bytes);
        EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + 16), 28);
        EXPECT_EQ(header.mid(48, 4), "fmt ");
        EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 56), 1);
        EXPECT_EQ(header.mid(72, 4), "data");
        EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + 76), bytes);
        EXPECT_GE(file.size(), 80 + bytes);
        EXPECT_LE(file.size(), 80 + bytes + 1); // an odd length's pad byte
        EXPECT_EQ(info.channels, f.channels);
        EXPECT_EQ(info.samplerate, f.rate);
        EXPECT_EQ(info.frames * align, bytes);
        EXPECT_NEAR(test::toneFrequency(saved), 440, 15);
        EXPECT_EQ(modeOf(saved), 0644u); // an ordinary file of the user's, not the private spool
    }
}

TEST_F(WaveDeviceTest, PlaysTheCaptureBackFromAPositionUntilItsEnd) {
    openWithFormat(16, 1, 22050);
    {
        test::TonePlayer tone(880);
        recordFor(1200);
    }
    test::spin(200);
    ASSERT_LT(test::sourceLevel(test::kTestMonitor, 200), 0.001);
    ASSERT_EQ(mci.send("set capture time format ms"), mci::kOk);
    const qint64 length = status("length").toLongLong();
    ASSERT_EQ(mci.send("play capture from 400"), mci::kOk);
    EXPECT_EQ(status("mode"), "playing");
    EXPECT_GT(test::sourceLevel(test::kTestMonitor, 300), 0.05);
    EXPECT_TRUE(test::waitUntil([&] { return status("mode") == "stopped"; }, 5000));
    EXPECT_NEAR(status("position").toDouble(), static_cast<double>(length), 60);

    ASSERT_EQ(mci.send("play capture from 0"), mci::kOk);
    ASSERT_EQ(mci.send("stop capture"), mci::kOk);
    EXPECT_EQ(status("mode"), "stopped");
    EXPECT_EQ(mci.send("play capture from 999999"), mci::kOutOfRange);
}

TEST_F(WaveDeviceTest, CloseAllDiscardsTheCaptureAndItsSpool) {
    openWithFormat(16, 2, 44100);
    recordFor(300);
    const QStringList spools = QDir(folder.filePath("spool")).entryList(QDir::Files);
    ASSERT_EQ(spools.size(), 1);
    ASSERT_EQ(mci.send("close all"), mci::kOk);
    EXPECT_TRUE(QDir(folder.filePath("spool")).entryList(QDir::Files).isEmpty());
    QString answer;
    EXPECT_EQ(mci.send("status capture length", &answer), mci::kInvalidDevice);
}

TEST_F(WaveDeviceTest, FailedSaveKeepsTheEarlierFile) {
    openWithFormat(16, 2, 44100);
    {
        test::TonePlayer tone(440);
        recordFor(1000);
    }
    // A target on another file system makes the save copy, and a file size limit makes the copy
    // fail half way, as a full disk would.
    QTemporaryDir other(QStringLiteral("/dev/shm/quillora-test-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString target = other.filePath(QStringLiteral("earlier.wav"));
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier recording");
    earlier.close();

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = mci.send("save capture " + target);
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(result, mci::kFileNotSaved);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("the earlier recording"));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    ::umask(027);
    EXPECT_EQ(mci.send("save capture " + target), mci::kOk); // the capture is kept for another try
    EXPECT_GT(QFileInfo(target).size(), 4096);
    EXPECT_EQ(modeOf(target), 0640u); // a copy, with the user's mask
    ::umask(022);
}

TEST_F(WaveDeviceTest, RecordWithoutASoundServerFailsAndKeepsTheDeviceUsable) {
    SoundServerMci lonely(QStringLiteral("@DEFAULT_MONITOR@"), folder.filePath("spool2"));
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    ASSERT_EQ(lonely.send("open new type waveaudio alias capture"), mci::kOk);
    EXPECT_EQ(lonely.send("record capture"), mci::kCannotLoadDriver);
    qputenv("PULSE_SERVER", server);
    QString answer;
    EXPECT_EQ(lonely.send("status capture mode", &answer), mci::kOk);
    EXPECT_EQ(answer, "stopped");
    EXPECT_EQ(lonely.send("record capture"), mci::kOk);
    EXPECT_EQ(lonely.send("stop capture"), mci::kOk);
}

TEST_F(WaveDeviceTest, ASourceThatVanishesEndsTheRecordingAndKeepsWhatCameBefore) {
    QProcess pactl;
    pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=vanishing"});
    ASSERT_TRUE(pactl.waitForFinished(5000));
    const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty());
    // Something plays into the sink, as on a desktop, so that its monitor delivers at once.
    QProcess player;
    player.start("pacat", {"--latency-msec=10", "--device=vanishing", "/dev/zero"});
    ASSERT_TRUE(player.waitForStarted());
    SoundServerMci device(QStringLiteral("vanishing.monitor"), folder.filePath("spool3"));
    ASSERT_EQ(device.send("open new type waveaudio alias capture"), mci::kOk);
    ASSERT_EQ(device.send("record capture"), mci::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    QProcess::execute("pactl", {"unload-module", module});
    EXPECT_TRUE(endsOnItsOwn(device));
    QString answer;
    EXPECT_EQ(device.send("stop capture"), mci::kHardwareError);
    device.send("set capture time format ms");
    device.send("status capture length", &answer);
    EXPECT_GT(answer.toInt(), 0);
    EXPECT_EQ(device.send("save capture " + folder.filePath("kept.wav")), mci::kOk);
    EXPECT_GT(infoOf(folder.filePath("kept.wav")).frames, 0);
    player.kill();
    player.waitForFinished();
}

namespace {

// The sizes a spool's header gives and its file holds, in bytes of sound.
struct SpoolSizes {
    qint64 header = -1;
    qint64 onDisk = -1;
};

SpoolSizes spoolSizes(const QString& folder) {
    const QStringList spools = QDir(folder).entryList({"capture-*.wav"}, QDir::Files);
    SpoolSizes sizes;
    if (spools.size() != 1)
        return sizes;
    QFile file(QDir(folder).filePath(spools.front()));
    if (!file.open(QIODevice::ReadOnly))
        return sizes;
    const QByteArray head = file.read(4096);
    const qint64 data = head.indexOf("data");
    if (data < 0 || head.size() < data + 8)
        return sizes;
    sizes.header = qFromLittleEndian<quint32>(head.constData() + data + 4);
    sizes.onDisk = file.size() - (data + 8);
    return sizes;
}

int openStereo(Mci& device) {
    device.send("open new type waveaudio alias capture");
    return device.send("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 "
                       "bytespersec 176400");
}

} // namespace

TEST_F(WaveDeviceTest, ACaptureNotSavedOutlivesItsDeviceAsALeftRecording) {
    const struct {
        const char* name;
        bool saved;
        const char* close; // nullptr: the device goes with the program
        bool left;
    } cases[] = {{"closed unsaved", false, "close capture", true},
                 {"program ended unsaved", false, nullptr, true},
                 {"closed after saving", true, "close capture", false},
                 {"made way for a new capture", false, "close all", false}};
    test::TonePlayer tone(440);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString spools = folder.filePath(QString::fromLatin1(c.name));
        {
            SoundServerMci device(test::kTestMonitor, spools);
            ASSERT_EQ(openStereo(device), mci::kOk);
            ASSERT_EQ(device.send("record capture"), mci::kOk);
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            ASSERT_EQ(device.send("stop capture"), mci::kOk);
            if (c.saved) {
                ASSERT_EQ(device.send("save capture " + folder.filePath("saved.wav")), mci::kOk);
            }
            if (c.close) {
                ASSERT_EQ(device.send(QString::fromLatin1(c.close)), mci::kOk);
            }
        }
        const QList<LeftCapture> left = collectLeftCaptures(spools);
        ASSERT_EQ(left.size(), c.left ? 1 : 0);
        if (c.left) {
            EXPECT_GT(left.front().milliseconds(), 300);
        }
    }
}

TEST_F(WaveDeviceTest, TheSpoolHeaderKeepsUpWithTheSoundWithinHalfASecond) {
    test::TonePlayer tone(440);
    openWithFormat(16, 2, 44100);
    ASSERT_EQ(mci.send("record capture"), mci::kOk);
    const QString spools = folder.filePath("spool");
    for (int sample = 0; sample < 8; ++sample) {
        std::this_thread::sleep_for(std::chrono::milliseconds(370));
        const SpoolSizes sizes = spoolSizes(spools);
        ASSERT_GE(sizes.header, 0);
        EXPECT_LE(sizes.onDisk - sizes.header, 176400 / 2) << "sample " << sample;
    }
    ASSERT_EQ(mci.send("stop capture"), mci::kOk);
}

// What a full disk does to the spool: on a small tmpfs when the run provides one
// (QUILLORA_SMALL_DISK), else under a file size limit, which fails the writes the same way.
TEST_F(WaveDeviceTest, AFullDiskEndsTheRecordingAtOnceAndKeepsWhatIsOnDisk) {
    const QByteArray smallDisk = qgetenv("QUILLORA_SMALL_DISK");
    const QString spools = smallDisk.isEmpty() ? folder.filePath("full")
                                               : QString::fromLocal8Bit(smallDisk) + "/spool";
    constexpr qint64 kRoom = 256 * 1024;
    SoundServerMci device(test::kTestMonitor, spools);
    ASSERT_EQ(openStereo(device), mci::kOk);
    test::TonePlayer tone(440);
    ASSERT_GT(test::sourceLevel(test::kTestMonitor, 100), 0.1); // the tone plays from the start
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (smallDisk.isEmpty()) {
        rlimit small = saved;
        small.rlim_cur = kRoom;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(device.send("record capture"), mci::kOk);
    const bool ended = endsOnItsOwn(device, 10000);
    const double endedAfter =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setrlimit(RLIMIT_FSIZE, &saved);

    ASSERT_TRUE(ended);
    // The room fills in about 1.5 s of sound; the recording ends within a second of that.
    EXPECT_LT(endedAfter, static_cast<double>(kRoom) / 176400 + 1.0);
    EXPECT_EQ(device.send("stop capture"), mci::kFileWriteFailed);
    EXPECT_EQ(device.send("stop capture"), mci::kOk); // said once
    QString answer;
    device.send("set capture time format bytes");
    device.send("status capture length", &answer);
    const SpoolSizes sizes = spoolSizes(spools);
    EXPECT_GT(sizes.onDisk, 0);
    EXPECT_EQ(answer.toLongLong(), sizes.onDisk);
    EXPECT_EQ(sizes.header, sizes.onDisk);
    const QString kept = folder.filePath("kept.wav"); // on another file system when on tmpfs
    ASSERT_EQ(device.send("save capture " + kept), mci::kOk);
    EXPECT_EQ(infoOf(kept).frames * 4, sizes.onDisk);
    EXPECT_NEAR(test::toneFrequency(kept), 440, 15);
}

// A capture that passes what a plain WAV can hold (here made small) goes on in the same file,
// now RF64, without a pause in the sound; the tools read it whole.
TEST_F(WaveDeviceTest, ACapturePastThePlainLimitBecomesRf64InPlace) {
    constexpr qint64 kLimit = 256 * 1024; // about 1.5 s of 16-bit stereo 44100 Hz
    const QString spools = folder.filePath("large");
    SoundServerMci device(test::kTestMonitor, spools, kLimit);
    ASSERT_EQ(openStereo(device), mci::kOk);
    test::TonePlayer tone(440);
    ASSERT_TRUE(tone.playing());
    ASSERT_EQ(device.send("record capture"), mci::kOk);
    const QStringList made = QDir(spools).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    const QString spool = QDir(spools).filePath(made.front());
    const qint64 inode = test::inodeOf(spool);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // While recording past the limit: RF64 already, its sizes up to date within half a second.
    QFile file(spool);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(80);
    EXPECT_EQ(head.left(4), "RF64");
    EXPECT_EQ(head.mid(12, 4), "ds64");
    EXPECT_LE(file.size() - 80 - qFromLittleEndian<qint64>(head.constData() + 28), 176400 / 2);
    ASSERT_EQ(device.send("stop capture"), mci::kOk);

    EXPECT_EQ(test::inodeOf(spool), inode);
    EXPECT_EQ(QDir(spools).entryList(QDir::Files | QDir::Hidden), made);
    QString answer;
    device.send("set capture time format bytes");
    device.send("status capture length", &answer);
    const qint64 frames = answer.toLongLong() / 4;
    EXPECT_GT(frames * 4, kLimit);
    const QString saved = folder.filePath("large.wav");
    ASSERT_EQ(device.send("save capture " + saved), mci::kOk);
    EXPECT_EQ(infoOf(saved).frames, frames);
    EXPECT_EQ(infoOf(saved).format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    EXPECT_EQ(test::outputOf("soxi", {"-s", saved}), QString::number(frames));
    EXPECT_EQ(test::outputOf("ffprobe", {"-v", "error", "-show_entries", "stream=duration_ts",
                                         "-of", "csv=p=0", saved}),
              QString::number(frames));
    EXPECT_NEAR(test::toneFrequency(saved), 440, 15);
}

TEST_F(WaveDeviceTest, ASoundServerThatDiesEndsTheRecordingAndKeepsWhatCameBefore) {
    QTemporaryDir serverFolder;
    const QString script = QStringLiteral(QUILLORA_PULSE_SCRIPT);
    const QString server = serverFolder.filePath("server");
    ASSERT_EQ(QProcess::execute(script, {"start", server}), 0);
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(server) + "/native");
    SoundServerMci device(QStringLiteral("@DEFAULT_MONITOR@"), folder.filePath("spool4"));
    ASSERT_EQ(openStereo(device), mci::kOk);
    const int recording = device.send("record capture");
    qputenv("PULSE_SERVER", shared);
    ASSERT_EQ(recording, mci::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    ASSERT_EQ(QProcess::execute(script, {"stop", server}), 0);
    EXPECT_TRUE(endsOnItsOwn(device));
    QString answer;
    EXPECT_EQ(device.send("stop capture"), mci::kHardwareError);
    device.send("set capture time format bytes");
    device.send("status capture length", &answer);
    EXPECT_GT(answer.toInt(), 176400);
    EXPECT_EQ(device.send("save capture " + folder.filePath("kept.wav")), mci::kOk);
    EXPECT_EQ(infoOf(folder.filePath("kept.wav")).frames * 4, answer.toLongLong());
}

namespace {

// A null sink of the test's own with no other player on it, so that the players' buffers alone
// set how the sink runs.
class OwnSink {
public:
    explicit OwnSink(QString name) : name_(std::move(name)) {
        QProcess pactl;
        pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=" + name_});
        if (pactl.waitForFinished(5000))
            module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }
    ~OwnSink() {
        if (!module_.isEmpty())
            QProcess::execute("pactl", {"unload-module", module_});
    }
    OwnSink(const OwnSink&) = delete;
    OwnSink& operator=(const OwnSink&) = delete;
    bool loaded() const { return !module_.isEmpty(); }
    QString name() const { return name_; }
    QString monitor() const { return name_ + ".monitor"; }

private:
    QString name_;
    QString module_;
};

void sleepUntilUs(qint64 steadyUs) {
    std::this_thread::sleep_for(std::chrono::microseconds(steadyUs - test::steadyMicroseconds()));
}

double secondsBetween(qint64 fromUs, qint64 toUs) {
    return static_cast<double>(toUs - fromUs) / 1e6;
}

// The player buffer of a browser, the player a desktop records most, and the sound server's
// default, which many desktop players keep.
const auto kPlayerBuffersMs = ::testing::Values(40, 2000);

} // namespace

// The file holds what the sink played from the record press to the stop press: a tone that began
// at a known moment sits at that moment in the file, and the file runs up to the stop with the
// sound played just before it.
class RecordingTimeline : public ::testing::TestWithParam<int> {};

TEST_P(RecordingTimeline, TheFileHoldsWhatPlayedBetweenRecordAndStop) {
    OwnSink sink(QStringLiteral("timeline"));
    ASSERT_TRUE(sink.loaded());
    QTemporaryDir folder;
    ASSERT_GE(test::sourceLevel(sink.monitor(), 100), 0); // the monitor runs, as on a desktop
    const qint64 startUs = test::steadyMicroseconds();
    // The record press comes a second after the player starts, when even a 2 s buffer is full and
    // playing; the tone is due 1.8 s after the press, the stop 3.5 s after it.
    test::TimedTonePlayer player(sink.name(), GetParam(), 440, startUs + 2'800'000);
    ASSERT_TRUE(player.playing());
    SoundServerMci device(sink.monitor(), folder.filePath("spool"));
    ASSERT_EQ(openStereo(device), mci::kOk);
    sleepUntilUs(startUs + 1'000'000);

    const qint64 pressUs = test::steadyMicroseconds();
    ASSERT_EQ(device.send("record capture"), mci::kOk);
    sleepUntilUs(pressUs + 3'500'000);
    const qint64 stopUs = test::steadyMicroseconds();
    ASSERT_EQ(device.send("stop capture"), mci::kOk);

    const QString saved = folder.filePath("timeline.wav");
    ASSERT_EQ(device.send("save capture " + saved), mci::kOk);
    ASSERT_GT(player.toneOnsetUs(), 0);
    EXPECT_NEAR(test::toneOnsetSeconds(saved), secondsBetween(pressUs, player.toneOnsetUs()), 0.05);
    EXPECT_NEAR(static_cast<double>(infoOf(saved).frames) / 44100, secondsBetween(pressUs, stopUs),
                0.05);
    EXPECT_GT(test::tailLevel(saved, 100), 0.2); // the tone played up to the stop is there
}

INSTANTIATE_TEST_SUITE_P(PlayerBuffers, RecordingTimeline, kPlayerBuffersMs);

// Presses handled late, as on a busy machine: the record and the stop press each reach the device
// 0.4 s after they happened, with their own moment. The file still holds what played from the one
// press to the other.
class LatePresses : public ::testing::TestWithParam<int> {};

TEST_P(LatePresses, TheFileRunsFromThePressNotFromWhenItWasHandled) {
    OwnSink sink(QStringLiteral("late"));
    ASSERT_TRUE(sink.loaded());
    QTemporaryDir folder;
    ASSERT_GE(test::sourceLevel(sink.monitor(), 100), 0); // the monitor runs, as on a desktop
    const qint64 startUs = test::steadyMicroseconds();
    test::TimedTonePlayer player(sink.name(), GetParam(), 440, startUs + 2'600'000);
    ASSERT_TRUE(player.playing());
    SoundServerMci device(sink.monitor(), folder.filePath("spool"));
    ASSERT_EQ(openStereo(device), mci::kOk);
    sleepUntilUs(startUs + 1'000'000);

    const qint64 pressMs = test::steadyMicroseconds() / 1000;
    sleepUntilUs(pressMs * 1000 + 400'000);
    ASSERT_EQ(device.send(QStringLiteral("record capture at %1").arg(pressMs)), mci::kOk);
    sleepUntilUs(pressMs * 1000 + 3'500'000);
    const qint64 stopMs = test::steadyMicroseconds() / 1000;
    sleepUntilUs(stopMs * 1000 + 400'000);
    ASSERT_EQ(device.send(QStringLiteral("stop capture at %1").arg(stopMs)), mci::kOk);

    const QString saved = folder.filePath("late.wav");
    ASSERT_EQ(device.send("save capture " + saved), mci::kOk);
    ASSERT_GT(player.toneOnsetUs(), 0);
    EXPECT_NEAR(test::toneOnsetSeconds(saved), secondsBetween(pressMs * 1000, player.toneOnsetUs()),
                0.05);
    EXPECT_NEAR(static_cast<double>(infoOf(saved).frames) / 44100,
                secondsBetween(pressMs * 1000, stopMs * 1000), 0.05);
    EXPECT_GT(test::tailLevel(saved, 100), 0.2); // the tone played up to the stop press is there
}

INSTANTIATE_TEST_SUITE_P(PlayerBuffers, LatePresses, kPlayerBuffersMs);

// A recorder killed mid-recording leaves a spool that the next start finds, repairs and saves
// with the sound up to the kill, short of half a second at most, whatever the players' buffers.
class CrashedRecording : public ::testing::TestWithParam<int> {};

TEST_P(CrashedRecording, TheLeftSpoolHoldsTheSoundUpToTheKill) {
    OwnSink sink(QStringLiteral("crashing"));
    ASSERT_TRUE(sink.loaded());
    QTemporaryDir folder;
    const QString spools = folder.filePath("spool");
    test::TimedTonePlayer tone(sink.name(), GetParam(), 440, 0);
    ASSERT_TRUE(tone.playing());
    ASSERT_GT(test::sourceLevel(sink.monitor(), 100), 0.1); // the tone plays
    QProcess recorder;
    recorder.start(QStringLiteral(QUILLORA_CRASHING_RECORDER), {spools, sink.monitor()});
    ASSERT_TRUE(recorder.waitForReadyRead(10000));
    // The recording runs from its press, which the recorder says.
    const QByteArray said = recorder.readAll().trimmed();
    ASSERT_TRUE(said.startsWith("recording ")) << said.toStdString();
    const qint64 pressUs = said.mid(10).toLongLong();
    sleepUntilUs(pressUs + 3'300'000);
    ::kill(static_cast<pid_t>(recorder.processId()), SIGKILL);
    const double recorded = secondsBetween(pressUs, test::steadyMicroseconds());
    recorder.waitForFinished();

    const QList<LeftCapture> left = collectLeftCaptures(spools);
    ASSERT_EQ(left.size(), 1);
    const QString saved = folder.filePath("recovered.wav");
    ASSERT_EQ(saveCaptureFile(left.front().path, saved, left.front().format), mci::kOk);
    const double kept = static_cast<double>(infoOf(saved).frames) / 44100;
    EXPECT_GT(kept, recorded - 0.5) << "recorded " << recorded << " s";
    EXPECT_LE(kept, recorded + 0.1);
    EXPECT_NEAR(test::toneFrequency(saved), 440, 15);
}

INSTANTIATE_TEST_SUITE_P(PlayerBuffers, CrashedRecording, kPlayerBuffersMs);
