// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes a capture into a target as MP3, says "encoding" once the encoder is writing, and then
// waits in the middle of the encoding until it is killed: a run that ends while it saves.
//   encode_until_killed CAPTURE TARGET
#include "platform/mci/sound_encoder.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[2]);
    quillora::encodeRecording(QString::fromLocal8Bit(argv[1]), target, quillora::SaveFormat::Mp3,
                              {}, [](double) {
                                  std::printf("encoding\n");
                                  std::fflush(stdout);
                                  for (;;)
                                      std::this_thread::sleep_for(std::chrono::seconds(1));
                              });
    return 1; // never reached while the encoding waits
}
