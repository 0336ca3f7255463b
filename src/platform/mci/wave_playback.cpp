// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/wave_playback.h"

#include "platform/mci/mci.h"

#include <QFile>
#include <pulse/simple.h>
#include <sndfile.h>
#include <vector>

namespace quillora {

WavePlayback::~WavePlayback() {
    stop();
}

// Any earlier playing is stopped and joined first, so at most one thread is running. fromFrame may
// equal the file's length: nothing is played, and ended is still called.
int WavePlayback::start(const QString& path, qint64 fromFrame, Progress progress, Ended ended) {
    stop();
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return mci::kFileNotFound;
    if (fromFrame < 0 || fromFrame > info.frames) {
        sf_close(file);
        return mci::kOutOfRange;
    }
    // Whatever the file holds is played as 16-bit samples: libsndfile converts.
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.channels = static_cast<uint8_t>(info.channels);
    spec.rate = static_cast<uint32_t>(info.samplerate);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // The target buffer is 200 ms of 16-bit sound: 2 bytes × channels × rate / 5. For example, 2 ×
    // 2 × 44100 / 5 = 35280 bytes.
    attr.tlength = static_cast<uint32_t>(2 * info.channels * info.samplerate / 5); // 200 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* out = pa_simple_new(nullptr, "Quillora", PA_STREAM_PLAYBACK, nullptr, "Playback",
                                   &spec, nullptr, &attr, &error);
    if (!out) {
        sf_close(file);
        return mci::kCannotLoadDriver;
    }
    sf_seek(file, fromFrame, SEEK_SET);
    // This is cleared only after stop() has joined the old thread; a flag left set would end the
    // new loop before its first block.
    stop_ = false;
    running_ = true;
    thread_ =
        std::thread([this, file, out, fromFrame, channels = info.channels, rate = info.samplerate,
                     progress = std::move(progress), ended = std::move(ended)] {
            // A twentieth of a second a block.
            std::vector<short> buffer(static_cast<size_t>(channels * (rate / 20)));
            // A block is rate / 20 frames, so 2205 frames at 44100 Hz. The buffer holds that many
            // frames of every channel.
            const sf_count_t blockFrames = rate / 20;
            qint64 played = fromFrame;
            int failure = 0;
            while (!stop_) {
                const sf_count_t got = sf_readf_short(file, buffer.data(), blockFrames);
                // The end of the file and a read error both end the loop the same way, as an
                // ending on its own.
                if (got <= 0)
                    break;
                const auto bytes = static_cast<size_t>(got) * static_cast<size_t>(channels) * 2;
                // A failed write ends the loop without stop_ set, so this is reported through
                // ended.
                if (pa_simple_write(out, buffer.data(), bytes, &failure) < 0)
                    break;
                played += got;
                if (progress)
                    progress(played);
            }
            // When stopped, the sound not yet played is dropped. Otherwise drain returns once
            // everything written has played.
            if (stop_)
                pa_simple_flush(out, &failure);
            else
                pa_simple_drain(out, &failure);
            pa_simple_free(out);
            sf_close(file);
            // This is cleared before ended runs, so the callback already sees playing() as false.
            running_ = false;
            if (!stop_ && ended)
                ended();
        });
    return mci::kOk;
}

// The thread looks at the flag once for each block, so the join waits for at most the block under
// way.
void WavePlayback::stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

} // namespace quillora
