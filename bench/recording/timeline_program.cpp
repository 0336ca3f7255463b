// SPDX-License-Identifier: GPL-3.0-or-later
// Where a recording puts what the sound card played: a tone that starts at a known moment after
// the record press, and a stop at a known moment, recorded at once by the program's media control
// layer and by `parecord --latency-msec=250` from the same sink's monitor.
//   bench_timeline SINK PLAYER_BUFFER_MS OUT_FOLDER
// Prints, for each recorder, the tone's onset error (file minus sink) and the sound lost at the
// end (the time between the presses minus the file's length), in seconds.
#include "platform/mci/sound_server_mci.h"
#include "support/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace quillora;

namespace {

void sleepUntilUs(qint64 steadyUs) {
    std::this_thread::sleep_for(std::chrono::microseconds(steadyUs - test::steadyMicroseconds()));
}

void report(const char* recorder, const QString& file, qint64 pressUs, qint64 onsetUs,
            qint64 stopUs) {
    const double onset = test::toneOnsetSeconds(file);
    const double length = static_cast<double>(test::framesOf(file)) / 44100;
    std::printf("%s: onset error %+.3f s, end loss %.3f s\n", recorder,
                onset - static_cast<double>(onsetUs - pressUs) / 1e6,
                static_cast<double>(stopUs - pressUs) / 1e6 - length);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString sink = QString::fromLocal8Bit(argv[1]);
    const QString monitor = sink + QStringLiteral(".monitor");
    const QDir out(QString::fromLocal8Bit(argv[3]));
    test::sourceLevel(monitor, 100); // the monitor runs, as on a desktop
    const qint64 startUs = test::steadyMicroseconds();
    test::TimedTonePlayer player(sink, std::atoi(argv[2]), 440, startUs + 4'050'000);
    SoundServerMci mci(monitor, out.filePath(QStringLiteral("spool")));
    mci.send(QStringLiteral("open new type waveaudio alias capture"));
    mci.send(QStringLiteral("set capture alignment 4 bitspersample 16 samplespersec 44100 "
                            "channels 2 bytespersec 176400"));
    sleepUntilUs(startUs + 1'000'000);

    QProcess parecord;
    // The presses are passed with their moments, as the recorder's buttons pass theirs.
    const qint64 pressUs = test::steadyMicroseconds() / 1000 * 1000;
    parecord.start(QStringLiteral("parecord"),
                   {QStringLiteral("--latency-msec=250"), QStringLiteral("--file-format=wav"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                    QStringLiteral("--channels=2"), QStringLiteral("-d"), monitor,
                    out.filePath(QStringLiteral("parecord.wav"))});
    if (mci.send(QStringLiteral("record capture at %1").arg(pressUs / 1000)) != 0 ||
        !parecord.waitForStarted())
        return 1;
    sleepUntilUs(pressUs + 10'300'000);
    const qint64 stopUs = test::steadyMicroseconds() / 1000 * 1000;
    ::kill(static_cast<pid_t>(parecord.processId()), SIGINT);
    mci.send(QStringLiteral("stop capture at %1").arg(stopUs / 1000));
    parecord.waitForFinished();
    mci.send(QStringLiteral("save capture ") + out.filePath(QStringLiteral("quillora.wav")));

    report("quillora", out.filePath(QStringLiteral("quillora.wav")), pressUs, player.toneOnsetUs(),
           stopUs);
    report("parecord", out.filePath(QStringLiteral("parecord.wav")), pressUs, player.toneOnsetUs(),
           stopUs);
    return 0;
}
