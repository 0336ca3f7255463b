// SPDX-License-Identifier: GPL-3.0-or-later
// The pause finding of a long recording, as a whole process for /usr/bin/time:
//   bench_pauses write FILE SECONDS   a speech-like recording: 44.1 kHz stereo, bursts and gaps
//   bench_pauses analyse FILE         finds its sentences and prints how many
#include "player/core/sound_map.h"

#include <QFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sndfile.h>
#include <vector>

namespace {

// Bursts of 2.5 to 5 s with 0.4 to 1.2 s gaps, over faint noise.
int write(const QString& path, int seconds) {
    constexpr int kRate = 44100;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return 2;
    std::vector<short> block(static_cast<std::size_t>(kRate) * 2);
    unsigned seed = 1;
    const auto random = [&seed] {
        seed = seed * 1103515245 + 12345;
        return static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    double burstEnds = 0;
    double gapEnds = 0;
    for (qint64 second = 0; second < seconds; ++second) {
        for (int i = 0; i < kRate; ++i) {
            const double t = static_cast<double>(second) + static_cast<double>(i) / kRate;
            if (t >= gapEnds) {
                burstEnds = t + 2.5 + 2.5 * random();
                gapEnds = burstEnds + 0.4 + 0.8 * random();
            }
            const double voice =
                t < burstEnds ? 9000 * std::sin(2 * std::numbers::pi * 180 * t) : 0.0;
            const auto sample = static_cast<short>(voice + 60 * (random() - 0.5));
            block[static_cast<std::size_t>(i) * 2] = sample;
            block[static_cast<std::size_t>(i) * 2 + 1] = sample;
        }
        sf_writef_short(file, block.data(), kRate);
    }
    sf_close(file);
    return 0;
}

int analyse(const QString& path) {
    std::atomic<bool> cancel{false};
    const auto map = quillora::analyseFile(path, quillora::PauseRules{}, cancel);
    if (!map)
        return 2;
    std::printf("%lld sentences in %lld s\n", static_cast<long long>(map->sentences.size()),
                static_cast<long long>(map->durationMs() / 1000));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 4 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("write"))
        return write(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc >= 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("analyse"))
        return analyse(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: bench_pauses write FILE SECONDS | analyse FILE\n");
    return 1;
}
