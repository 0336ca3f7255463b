// SPDX-License-Identifier: GPL-3.0-or-later
// Records the sound server's default monitor through the program's media control layer for a
// number of seconds and saves the capture, printing the resident memory at the checkpoints asked
// for:  bench_record SECONDS OUT.wav [CHECKPOINT_SECONDS ...]
#include "../common/process_memory.h"
#include "platform/mci/sound_server_mci.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_record SECONDS OUT.wav [CHECKPOINT_SECONDS ...]\n");
        return 2;
    }
    // A non-numeric SECONDS reads as 0, so the loop ends on its first pass and the capture is
    // about empty.
    const int seconds = QByteArray(argv[1]).toInt();
    quillora::SoundServerMci mci(QStringLiteral("@DEFAULT_MONITOR@"),
                                 QDir::temp().filePath(QStringLiteral("quillora-bench-spool")));
    mci.send(QStringLiteral("open new type waveaudio alias capture"));
    // 16-bit stereo at 44100 Hz makes 4-byte frames, and 44100 × 4 = 176400 bytes per second.
    mci.send(QStringLiteral("set capture alignment 4 bitspersample 16 samplespersec 44100 "
                            "channels 2 bytespersec 176400"));
    if (mci.send(QStringLiteral("record capture")) != 0) {
        std::fprintf(stderr, "recording failed\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // Index of the next checkpoint argument. Checkpoints are printed in the order given, so they
    // must ascend to print on time.
    int next = 3;
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const int done =
            static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
        // A while, not an if, so every checkpoint already reached prints in the same pass. Given
        // "0 0 5", both zeros print at once.
        while (next < argc && done >= QByteArray(argv[next]).toInt()) {
            std::printf("resident after %s s: %ld KiB\n", argv[next], residentKiB());
            std::fflush(stdout);
            ++next;
        }
        // Elapsed time is truncated to whole seconds, so recording runs at least SECONDS and at
        // most about one 200 ms step longer.
        if (done >= seconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    mci.send(QStringLiteral("stop capture"));
    // Only the save's result sets the exit code; the stop and close results are not checked.
    const int saved = mci.send(QStringLiteral("save capture ") + QString::fromLocal8Bit(argv[2]));
    mci.send(QStringLiteral("close all"));
    return saved == 0 ? 0 : 1;
}
