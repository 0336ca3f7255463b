// SPDX-License-Identifier: GPL-3.0-or-later
// The CPU time of playing a long recording with the waveform strip in view, against the same
// playing without it, as a whole process (mpv's threads included), Qt offscreen:
//   bench_waveform write FILE SECONDS        a speech-like recording, 22 050 Hz mono WAV
//   bench_waveform play FILE SECONDS MODE    plays from the middle for SECONDS and prints the
//                                            CPU time; MODE: none (an empty widget of the
//                                            strip's size), whole (the strip showing the whole
//                                            recording), zoomed (the strip showing a minute)
//   (PULSE_SERVER names a server whose default sink is silent)
#include "platform/mpv_media_player.h"
#include "player/core/learning_model.h"
#include "player/ui/waveform_strip.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sndfile.h>
#include <sys/resource.h>
#include <vector>

using namespace quillora;

namespace {

constexpr int kRate = 22050;

// Sentences of 2 to 5 s made of syllables (a tone swelling four times a second), with pauses of
// 0.3 to 1 s, over faint noise.
int write(const QString& path, int seconds) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return 2;
    std::vector<short> block(kRate);
    unsigned seed = 1;
    const auto random = [&seed] {
        seed = seed * 1103515245 + 12345;
        return static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    double sentenceEnds = 0;
    double pauseEnds = 0;
    for (int second = 0; second < seconds; ++second) {
        for (int i = 0; i < kRate; ++i) {
            const double t = second + static_cast<double>(i) / kRate;
            if (t >= pauseEnds) {
                sentenceEnds = t + 2 + 3 * random();
                pauseEnds = sentenceEnds + 0.3 + 0.7 * random();
            }
            const double syllables = std::pow(std::sin(std::numbers::pi * 4 * t), 2);
            const double voice = t < sentenceEnds
                                     ? 9000 * syllables * std::sin(2 * std::numbers::pi * 160 * t)
                                     : 0.0;
            block[static_cast<std::size_t>(i)] = static_cast<short>(voice + 60 * (random() - 0.5));
        }
        sf_writef_short(file, block.data(), kRate);
    }
    sf_close(file);
    return 0;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The event loop waits for events as the program's does: no polling of its own.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int play(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int seconds = std::atoi(argv[3]);
    const QString mode = QString::fromLocal8Bit(argv[4]);
    std::atomic<bool> cancel{false};
    const auto map = analyseFile(path, PauseRules{}, cancel);
    if (!map)
        return 2;

    MpvMediaPlayer player;
    LearningModel model(player);
    model.setSoundMap(*map);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* shown = mode == QStringLiteral("none") ? new QWidget(&window)
                                                    : new WaveformStrip(model, player, &window);
    shown->setFixedSize(800, 60);
    layout->addWidget(shown);
    window.show();

    bool loaded = false;
    {
        QEventLoop loop;
        QObject::connect(&player, &MediaPlayer::mediaLoaded, &loop, [&] {
            loaded = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        player.setUrl(path);
        loop.exec();
    }
    if (!loaded)
        return 3;
    player.setPosition(player.duration() / 2);
    player.play();
    if (mode == QStringLiteral("zoomed"))
        while (static_cast<WaveformStrip*>(shown)->viewLengthMs() > 60000)
            static_cast<WaveformStrip*>(shown)->zoomIn();
    int positions = 0;
    QObject::connect(&player, &MediaPlayer::positionChanged, [&positions] { ++positions; });
    runFor(3000);
    positions = 0;
    const double before = processCpuSeconds();
    runFor(seconds * 1000);
    const double cpu = processCpuSeconds() - before;
    std::printf("%s: %.3f s CPU over %d s of playing, %d position updates\n", qPrintable(mode), cpu,
                seconds, positions);
    return player.playState() == MediaPlayer::Playing ? 0 : 4;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc >= 4 && command == QStringLiteral("write"))
        return write(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc >= 5 && command == QStringLiteral("play"))
        return play(argc, argv);
    std::fprintf(stderr, "usage: bench_waveform write FILE SECONDS | play FILE SECONDS MODE\n");
    return 1;
}
