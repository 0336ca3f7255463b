// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sound.h"

#include "support/wait.h"

#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <pulse/simple.h>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace quillora::test {

// Writes through libsndfile into a temporary file and reads the bytes back; empty when the file
// cannot be opened. The frame count is truncated: 0.5 s at 44100 Hz gives 22050 frames.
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
    // Amplitude 12000 is about 0.37 of 16-bit full scale, above the quarter of full scale that
    // toneOnsetSeconds looks for.
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<short>(12000 * std::sin(2 * std::numbers::pi * frequency *
                                                         static_cast<double>(i) / sampleRate));
    sf_write_short(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(sound);
    // sf_close has finished the header, so the whole file is read back from its start.
    file.seek(0);
    return file.readAll();
}

bool writeToneFile(const QString& path, double frequency, double seconds, ToneFormat format) {
    constexpr int kRate = 44100;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    // Only the format differs from toneWav; the MP3 is encoded by libsndfile itself.
    info.format = format == ToneFormat::Wav ? SF_FORMAT_WAV | SF_FORMAT_PCM_16
                                            : SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sound)
        return false;
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<short> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<short>(
            12000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / kRate));
    const sf_count_t written =
        sf_write_short(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(sound);
    // True only when every sample was accepted.
    return written == static_cast<sf_count_t>(samples.size());
}

namespace {

// What a source delivers during ms milliseconds, 16-bit mono at 44100 Hz, read on a thread of its
// own while the event loop runs; empty when the source cannot be read.
std::vector<short> captureSource(const QString& source, int ms) {
    // finished is the only thing the two threads share while the reader runs; samples is read here
    // only after the join.
    std::atomic<bool> finished = false;
    std::vector<short> samples;
    std::thread reader([&] {
        // 16-bit mono at 44100 Hz, the rate the callers use to turn sample counts into seconds.
        pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
        int error = 0;
        const QByteArray device = source.toUtf8();
        pa_simple* stream =
            pa_simple_new(nullptr, "quillora-test", PA_STREAM_RECORD, device.constData(), "level",
                          &spec, nullptr, nullptr, &error);
        if (stream) {
            // One read for the whole span: 500 ms gives 22050 samples, and pa_simple_read blocks
            // until all have arrived.
            std::vector<short> read(static_cast<size_t>(44100) * ms / 1000);
            if (pa_simple_read(stream, read.data(), read.size() * sizeof(short), &error) == 0)
                samples = std::move(read);
            pa_simple_free(stream);
        }
        finished = true;
    });
    // Keeps the event loop running while the reader blocks, for up to ten seconds beyond the span;
    // the join then waits for the reader in any case.
    waitUntil([&] { return finished.load(); }, ms + 10000);
    reader.join();
    return samples;
}

} // namespace

double sourceLevel(const QString& source, int ms) {
    const std::vector<short> samples = captureSource(source, ms);
    if (samples.empty())
        return -1;
    // A steady sine of amplitude 12000 has an RMS of about 8485, so its level comes out near 0.26.
    double sum = 0;
    for (short s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

double sourceFrequency(const QString& source, int ms) {
    const std::vector<short> samples = captureSource(source, ms);
    if (samples.empty())
        return -1;
    // Each period of a sine crosses zero twice: 880 sign changes in one second of samples give 440
    // Hz. A sample of exactly 0 counts as positive.
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings / 2.0 / (static_cast<double>(samples.size()) / 44100);
}

// Shared by the object and its thread; stop is atomic because the destructor sets it while the
// thread reads it.
struct TonePlayer::State {
    std::atomic<bool> stop = false;
    std::thread thread;
};

TonePlayer::TonePlayer(double frequency) : state_(new State) {
    // Captured by reference: the thread sets it once, right after opening the stream, and the wait
    // below ends only after that, so the local is not touched once the constructor returns.
    std::atomic<int> ready = 0; // 1 playing, -1 failed
    state_->thread = std::thread([this, frequency, &ready] {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
        int error = 0;
        // A short buffer keeps the sink, and with it its monitor, running in short periods.
        pa_buffer_attr attr{static_cast<uint32_t>(-1), 4410 * 2, static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
        // The target length in attr is 8820 bytes, which is 4410 samples or 100 ms; -1 leaves each
        // other field to the server.
        pa_simple* out = pa_simple_new(nullptr, "quillora-test", PA_STREAM_PLAYBACK, nullptr,
                                       "tone", &spec, nullptr, &attr, &error);
        ready = out ? 1 : -1;
        if (!out)
            return;
        // Each block is 4410 samples, 100 ms. sample keeps counting across blocks, so the sine
        // continues without a jump at block edges.
        std::vector<short> block(4410);
        size_t sample = 0;
        // stop is checked only between writes, so the destructor waits at least until the current
        // write returns.
        while (!state_->stop) {
            for (short& s : block)
                s = static_cast<short>(12000 * std::sin(2 * std::numbers::pi * frequency *
                                                        static_cast<double>(sample++) / 44100));
            if (pa_simple_write(out, block.data(), block.size() * sizeof(short), &error) < 0)
                break;
        }
        // Flushing drops what is still buffered, so the tone stops when the object is destroyed
        // instead of playing out.
        pa_simple_flush(out, &error);
        pa_simple_free(out);
    });
    // Polls every 5 ms until the thread reports; playing() then tells whether the stream opened.
    while (ready == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    started_ = ready == 1;
}

TonePlayer::~TonePlayer() {
    // stop is set and the thread joined before state_ is deleted, so the thread never reads freed
    // state.
    state_->stop = true;
    state_->thread.join();
    delete state_;
}

// Counts from the steady clock's own epoch, so only differences and comparisons between these
// values mean anything.
qint64 steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct TimedTonePlayer::State {
    std::atomic<bool> stop = false;
    // 0 means not yet known; the player thread writes it while toneOnsetUs reads it from another
    // thread.
    std::atomic<qint64> onsetUs = 0;
    std::thread thread;
};

TimedTonePlayer::TimedTonePlayer(const QString& sink, int bufferMs, double frequency,
                                 qint64 toneAtUs)
    : state_(new State) {
    std::atomic<int> ready = 0; // 1 playing, -1 failed
    state_->thread = std::thread([this, sink, bufferMs, frequency, toneAtUs, &ready] {
        constexpr int kRate = 44100;
        pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
        int error = 0;
        // Bytes of 16-bit mono for bufferMs: 100 ms gives 8820 bytes, used as the stream's target
        // length.
        const auto bytes = static_cast<uint32_t>(kRate * 2 * bufferMs / 1000);
        pa_buffer_attr attr{static_cast<uint32_t>(-1), bytes, static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
        const QByteArray device = sink.toUtf8();
        pa_simple* out =
            pa_simple_new(nullptr, "quillora-test", PA_STREAM_PLAYBACK, device.constData(),
                          "timed tone", &spec, nullptr, &attr, &error);
        ready = out ? 1 : -1;
        if (!out)
            return;
        // Blocks of 5 ms: the onset falls on a block's first sample, known to the block.
        std::vector<short> block(kRate / 200);
        // -1 while silence is written; from the onset on, it counts the tone samples written so
        // far.
        qint64 toneSample = -1;
        while (!state_->stop) {
            // The latency is how long until data written now is heard, so playsAt is when the
            // block about to be written starts to play.
            const pa_usec_t latency = pa_simple_get_latency(out, &error);
            const qint64 playsAt = steadyMicroseconds() + static_cast<qint64>(latency);
            // The tone starts with the first block whose play time is at or after toneAtUs.
            if (toneSample < 0 && playsAt >= toneAtUs)
                toneSample = 0;
            // Until the onset has played, each write says afresh when it will: the sink may
            // change its own latency meanwhile, as when a recorder connects to its monitor.
            const qint64 onset = playsAt - toneSample * 1'000'000 / kRate;
            // Going back from this block's play time by the tone samples already written gives
            // when the first of them plays. After three 220-sample blocks, 660 samples, the onset
            // is playsAt minus 14965 µs. The first estimate is stored at once and then revised on
            // each write until steady time has passed it.
            if (toneSample >= 0 && (state_->onsetUs == 0 || steadyMicroseconds() < onset))
                state_->onsetUs = onset;
            // Silence until the onset; toneSample grows with each tone sample, so the next
            // estimate accounts for this block.
            for (short& s : block)
                s = toneSample < 0
                        ? 0
                        : static_cast<short>(12000 *
                                             std::sin(2 * std::numbers::pi * frequency *
                                                      static_cast<double>(toneSample++) / kRate));
            if (pa_simple_write(out, block.data(), block.size() * sizeof(short), &error) < 0)
                break;
        }
        pa_simple_flush(out, &error);
        pa_simple_free(out);
    });
    while (ready == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    started_ = ready == 1;
}

TimedTonePlayer::~TimedTonePlayer() {
    state_->stop = true;
    state_->thread.join();
    delete state_;
}

// Read atomically; 0 until the thread has stored a first estimate.
qint64 TimedTonePlayer::toneOnsetUs() const {
    return state_->onsetUs;
}

namespace {

// The first channel of a sound file, as numbers from -1 to 1.
std::vector<double> firstChannel(const QString& path, int* sampleRate) {
    // On a failed open, returns empty and leaves *sampleRate as it was.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // libsndfile interleaves channels, so frame i's first channel sits at index i * channels.
    std::vector<double> frames(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<double> channel(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < channel.size(); ++i)
        channel[i] = frames[i * static_cast<size_t>(info.channels)];
    *sampleRate = info.samplerate;
    return channel;
}

} // namespace

// A file with 0.3 s of silence at 44100 Hz before a tone louder than 0.25 gives 13230 / 44100 =
// 0.3 s. An unreadable file yields no samples and so -1.
double toneOnsetSeconds(const QString& wavPath) {
    int rate = 0;
    const std::vector<double> samples = firstChannel(wavPath, &rate);
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 0.25)
            return static_cast<double>(i) / rate;
    return -1;
}

double tailLevel(const QString& path, int ms) {
    int rate = 0;
    const std::vector<double> samples = firstChannel(path, &rate);
    // Capped at the file's length: 100 ms at 44100 Hz is 4410 samples, or all of a shorter file.
    // An unreadable file gives 0 samples and so a level of 0.
    const auto count = std::min(samples.size(), static_cast<size_t>(rate) * ms / 1000);
    if (count == 0)
        return 0;
    double sum = 0;
    for (size_t i = samples.size() - count; i < samples.size(); ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

double toneFrequency(const QString& wavPath) {
    int rate = 0;
    const std::vector<double> samples = firstChannel(wavPath, &rate);
    // Over the sound only: a run of silence (before the tone reached the sink, or a gap the source
    // left) does not count; single zero samples inside the tone do.
    constexpr qint64 kSilentRun = 16;
    int crossings = 0;
    qint64 sounding = 0;
    qint64 zeros = 0;
    double lastSound = 0;
    for (const double sample : samples) {
        // Zeros are only counted here; whether they belong to the tone is decided at the next
        // non-zero sample.
        if (sample == 0.0) {
            ++zeros;
            continue;
        }
        // A run shorter than kSilentRun counts in full along with this sample: one zero between
        // 0.5 and -0.5 adds 2. A longer run adds nothing, and trailing zeros never count.
        sounding += 1 + (zeros < kSilentRun ? zeros : 0);
        zeros = 0;
        // lastSound skips zeros, so a crossing through an exact zero counts once, and a sign
        // change across a silent gap counts too.
        if (lastSound != 0.0 && (lastSound < 0) != (sample < 0))
            ++crossings;
        lastSound = sample;
    }
    if (sounding == 0)
        return -1;
    // Computed as in sourceFrequency, with the seconds taken from the sounding samples only.
    return crossings / 2.0 / (static_cast<double>(sounding) / rate);
}

// Opens the file only to read the frame count from its header, then closes it at once.
qint64 framesOf(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

} // namespace quillora::test
