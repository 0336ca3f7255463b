// SPDX-License-Identifier: GPL-3.0-or-later
// Records the test sound server's monitor into a spool in the folder given, says "recording" and
// the moment of its record press (microseconds of the steady clock) once the capture runs, and
// goes on until it is killed: a recorder that crashes.
//   record_until_killed SPOOL_FOLDER [SOURCE]   (the test server's monitor by default)
#include "platform/mci/sound_server_mci.h"
#include "support/sound.h"

#include <QCoreApplication>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    const QString source =
        argc == 3 ? QString::fromLocal8Bit(argv[2]) : quillora::test::kTestMonitor;
    quillora::SoundServerMci mci(source, QString::fromLocal8Bit(argv[1]));
    mci.send(QStringLiteral("open new type waveaudio alias capture"));
    mci.send(QStringLiteral("set capture alignment 4 bitspersample 16 samplespersec 44100 "
                            "channels 2 bytespersec 176400"));
    const qint64 pressMs = quillora::test::steadyMicroseconds() / 1000;
    if (mci.send(QStringLiteral("record capture at %1").arg(pressMs)) != 0)
        return 1;
    std::printf("recording %lld\n", static_cast<long long>(pressMs * 1000));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
