// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes a capture the way the recorder saves it, in the format the target's extension names:
//   bench_encode CAPTURE.wav TARGET.{flac,ogg,opus,mp3}
#include "platform/mci/sound_encoder.h"
#include "recording/core/save_formats.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[2]);
    return quillora::encodeRecording(QString::fromLocal8Bit(argv[1]), target,
                                     quillora::saveFormatOfFileName(target),
                                     {QStringLiteral("bench"), {}, QStringLiteral("Quillora")})
               ? 0
               : 1;
}
