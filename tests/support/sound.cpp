#include "support/sound.h"

#include "support/wait.h"

#include <QFile>
#include <QTemporaryFile>
#include <atomic>
#include <cmath>
#include <numbers>
#include <pulse/simple.h>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace quillora::test {

QByteArray toneWav(double frequency, double seconds, int sampleRate) {
    QTemporaryFile file;
    if (!file.open())
        return {};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(QFile::encodeName(file.fileName()).constData(), SFM_WRITE, &info);
    if (!sound)
        return {};
    const auto frames = static_cast<size_t>(seconds * sampleRate);
    std::vector<short> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<short>(12000 * std::sin(2 * std::numbers::pi * frequency *
                                                         static_cast<double>(i) / sampleRate));
    sf_write_short(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(sound);
    file.seek(0);
    return file.readAll();
}

double sourceLevel(const QString& source, int ms) {
    std::atomic<bool> finished = false;
    double level = -1;
    std::thread reader([&] {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
        int error = 0;
        const QByteArray device = source.toUtf8();
        pa_simple* stream =
            pa_simple_new(nullptr, "quillora-test", PA_STREAM_RECORD, device.constData(), "level",
                          &spec, nullptr, nullptr, &error);
        if (stream) {
            std::vector<short> samples(static_cast<size_t>(44100) * ms / 1000);
            if (pa_simple_read(stream, samples.data(), samples.size() * sizeof(short), &error) ==
                0) {
                double sum = 0;
                for (short s : samples)
                    sum += static_cast<double>(s) * s;
                level = std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
            }
            pa_simple_free(stream);
        }
        finished = true;
    });
    waitUntil([&] { return finished.load(); }, ms + 10000);
    reader.join();
    return level;
}

} // namespace quillora::test
