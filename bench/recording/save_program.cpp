// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a finished capture spool as a WAV file the way the recorder does:
//   bench_save SPOOL.wav TARGET.wav
#include "platform/mci/wave_device.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    return quillora::saveCaptureFile(QString::fromLocal8Bit(argv[1]),
                                     QString::fromLocal8Bit(argv[2]), quillora::WaveFormat{}) == 0
               ? 0
               : 1;
}
