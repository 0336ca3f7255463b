// SPDX-License-Identifier: GPL-3.0-or-later
// Sound lost to a crash. A recorder (this program again, as a child) records a sink's monitor
// while a player with the given buffer plays a tone into the sink, and is killed with SIGKILL at a
// random moment 3 to 12 s after its record press. Prints the seconds from the press to the kill,
// the seconds of sound the spool holds on disk, the seconds its header made readable (what a
// player finds before the next start repairs the header), and the loss: the first less the second.
//   bench_crash SINK PLAYER_BUFFER_MS WORK_FOLDER
//   bench_crash --record MONITOR SPOOL_FOLDER      (the recorder)
#include "platform/mci/sound_server_mci.h"
#include "platform/mci/wave_spool.h"
#include "support/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace quillora;

namespace {

int record(const QString& monitor, const QString& spools) {
    SoundServerMci mci(monitor, spools);
    mci.send(QStringLiteral("open new type waveaudio alias capture"));
    mci.send(QStringLiteral("set capture alignment 4 bitspersample 16 samplespersec 44100 "
                            "channels 2 bytespersec 176400"));
    const qint64 pressUs = test::steadyMicroseconds();
    if (mci.send(QStringLiteral("record capture at %1").arg(pressUs / 1000)) != 0)
        return 1;
    std::printf("pressed %lld\n", static_cast<long long>(pressUs / 1000 * 1000));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Seconds of sound on disk and seconds the header gives, of the one spool in folder.
bool spoolSeconds(const QString& folder, double* onDisk, double* readable) {
    const QStringList spools = QDir(folder).entryList({QStringLiteral("capture-*.wav")});
    if (spools.size() != 1)
        return false;
    QFile file(QDir(folder).filePath(spools.front()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    WaveLayout layout;
    if (!readWaveLayout(file.read(4096), &layout))
        return false;
    const double bytesPerSecond = 176400.0;
    *onDisk = static_cast<double>(file.size() - layout.dataAt) / bytesPerSecond;
    *readable = static_cast<double>(test::framesOf(file.fileName())) * 4 / bytesPerSecond;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--record")
        return record(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 4)
        return 2;
    const QString sink = QString::fromLocal8Bit(argv[1]);
    const QString spools = QDir(QString::fromLocal8Bit(argv[3])).filePath(QStringLiteral("spool"));
    test::TimedTonePlayer tone(sink, std::atoi(argv[2]), 440, 0);
    if (!tone.playing())
        return 1;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QProcess recorder;
    recorder.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--record"), sink + QStringLiteral(".monitor"), spools});
    if (!recorder.waitForReadyRead(20000))
        return 1;
    const QByteArray said = recorder.readAll().trimmed();
    if (!said.startsWith("pressed "))
        return 1;
    const qint64 pressUs = said.mid(8).toLongLong();
    const qint64 killAtUs = pressUs + 3'000'000 + QRandomGenerator::global()->bounded(9'000'000);
    std::this_thread::sleep_for(std::chrono::microseconds(killAtUs - test::steadyMicroseconds()));
    const qint64 killUs = test::steadyMicroseconds();
    ::kill(static_cast<pid_t>(recorder.processId()), SIGKILL);
    recorder.waitForFinished();
    double onDisk = 0;
    double readable = 0;
    if (!spoolSeconds(spools, &onDisk, &readable))
        return 1;
    const double recorded = static_cast<double>(killUs - pressUs) / 1e6;
    std::printf("killed %.3f s after the press: %.3f s on disk, %.3f s readable, lost %.3f s\n",
                recorded, onDisk, readable, recorded - onDisk);
    return 0;
}
