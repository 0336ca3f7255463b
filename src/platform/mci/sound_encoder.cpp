// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sound_encoder.h"

#include "platform/mci/native_path.h"
#include "platform/mci/partial_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <memory>
#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>
#include <vector>

namespace quillora {

namespace {

// Frames read and written at a time: small enough for frequent progress, large enough to cost
// nothing.
constexpr sf_count_t kBlockFrames = 16384;

// These are the rates Opus takes, in rising order, which opusRateFor relies on.
constexpr std::array<int, 5> kOpusRates = {8000, 12000, 16000, 24000, 48000};

// libsndfile spreads its compression levels over Opus's 256 kbit/s a channel, from the top at 0
// down: 0.875 is 32 kbit/s a channel, 64 kbit/s in stereo, ample for speech and what common tools
// choose. libsndfile's own default spends about twice that, and twice the time.
constexpr double kOpusCompressionLevel = 0.875;

// An 8-bit capture stays 8-bit: WAV stores 8-bit samples unsigned and FLAC signed. Every other
// lossless case becomes 16-bit, and the lossy containers take no bit depth. The return after the
// switch covers values outside the enum.
int containerOf(SaveFormat format, int bitsPerSample) {
    switch (format) {
    case SaveFormat::Wav:
        return SF_FORMAT_WAV | (bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    case SaveFormat::Flac:
        return SF_FORMAT_FLAC | (bitsPerSample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
    case SaveFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SaveFormat::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SaveFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// Only unsigned 8-bit counts as 8. Any other sample format of the capture is written as 16-bit.
int bitsOf(const SF_INFO& info) {
    return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 8 : 16;
}

// These deleters let every early return close the file or free the resampler.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

struct SoxrDeleter {
    void operator()(soxr* resampler) const { soxr_delete(resampler); }
};
using Resampler = std::unique_ptr<soxr, SoxrDeleter>;

// Empty tags are not written. Text goes to libsndfile as UTF-8.
void setTags(SNDFILE* file, const RecordingTags& tags) {
    const auto set = [file](int kind, const QString& text) {
        if (!text.isEmpty())
            sf_set_string(file, kind, text.toUtf8().constData());
    };
    set(SF_STR_TITLE, tags.title);
    set(SF_STR_DATE, tags.date);
    set(SF_STR_SOFTWARE, tags.software);
}

// Copies the sound from one file into the other, through the resampler when there is one.
bool copySound(SNDFILE* from, const SF_INFO& in, SNDFILE* to, soxr* resampler,
               const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
    const auto channels = static_cast<size_t>(in.channels);
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
    // Room for about eight times a block plus 1024 frames of resampler delay. For example, 16384
    // frames give 132096 output frames of room, while 8000 Hz to 48000 Hz makes about 98304.
    std::vector<float> resampled(block.size() * 8 + 1024 * channels);
    const auto write = [&](const float* frames, size_t count) {
        return sf_writef_float(to, frames, static_cast<sf_count_t>(count)) ==
               static_cast<sf_count_t>(count);
    };
    // soxr writes at most the room given, counted in frames, hence the division by channels.
    const auto resampleAndWrite = [&](const float* frames, size_t count) {
        size_t done = 0;
        size_t made = 0;
        if (soxr_process(resampler, frames, count, &done, resampled.data(),
                         resampled.size() / channels, &made) != nullptr)
            return false;
        return write(resampled.data(), made);
    };
    sf_count_t total = 0;
    // Cancel is checked before each block, so a cancelled job stops within one block. A read of
    // zero or less ends the loop. Progress is the share of the capture's frames read so far and is
    // skipped when the capture gives no frame count.
    for (;;) {
        if (cancel && *cancel)
            return false;
        const sf_count_t got = sf_readf_float(from, block.data(), kBlockFrames);
        if (got <= 0)
            break;
        const auto count = static_cast<size_t>(got);
        if (!(resampler ? resampleAndWrite(block.data(), count) : write(block.data(), count)))
            return false;
        total += got;
        if (progress && in.frames > 0)
            progress(static_cast<double>(total) / static_cast<double>(in.frames));
    }
    // Null input tells soxr the input has ended. made starts at 1 to enter the loop, which repeats
    // until soxr gives back no more frames.
    if (resampler) { // what the resampler still holds
        for (size_t made = 1; made > 0;) {
            if (soxr_process(resampler, nullptr, 0, nullptr, resampled.data(),
                             resampled.size() / channels, &made) != nullptr ||
                !write(resampled.data(), made))
                return false;
        }
    }
    return true;
}

// Always returns false so callers can return its result directly.
bool fail(QString* error, const QString& what) {
    if (error)
        *error = what;
    return false;
}

} // namespace

// Picks the smallest Opus rate at or above the capture's: 44100 gives 48000 and 11025 gives 12000.
// Anything above 48000, such as 96000, is brought down to 48000.
int opusRateFor(int sampleRate) {
    for (const int rate : kOpusRates)
        if (rate >= sampleRate)
            return rate;
    return kOpusRates.back();
}

bool encodeRecording(const QString& capture, const QString& path, SaveFormat format,
                     const RecordingTags& tags, const std::function<void(double)>& progress,
                     const std::atomic<bool>* cancel, QString* error) {
    SF_INFO in{};
    const SoundFile from(sf_open(nativePath(capture).constData(), SFM_READ, &in));
    if (!from)
        return fail(error, QStringLiteral("cannot read the capture"));
    const QFileInfo target(path);
    // A missing folder is reported before any partial file or list entry is made.
    if (path.isEmpty() || !target.absoluteDir().exists())
        return fail(error, QStringLiteral("no such folder"));
    // The new file is made beside the target and put in its place only when complete. It is
    // listed among the spools, where the capture is.
    PartialFile partial(target.absoluteFilePath(), QFileInfo(capture).absolutePath());
    const int fd = partial.create();
    if (fd < 0)
        return fail(error, QStringLiteral("cannot write %1").arg(path));

    SF_INFO out{};
    out.channels = in.channels;
    // Only Opus can change the rate. Every other format keeps the capture's rate, so it never
    // needs the resampler.
    out.samplerate = format == SaveFormat::Opus ? opusRateFor(in.samplerate) : in.samplerate;
    out.format = containerOf(format, bitsOf(in));
    bool written = false;
    {
        // SF_FALSE keeps the descriptor open after sf_close, so its own close below can report a
        // failure too. On this failure path the descriptor is closed by hand, and the PartialFile
        // destructor removes the empty file.
        SoundFile to(sf_open_fd(fd, SFM_WRITE, &out, SF_FALSE));
        if (!to) {
            ::close(fd);
            return fail(error, QString::fromUtf8(sf_strerror(nullptr)));
        }
        setTags(to.get(), tags);
        // The level is set before any sound is written.
        if (format == SaveFormat::Opus) {
            double level = kOpusCompressionLevel;
            sf_command(to.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        }
        Resampler resampler;
        // When soxr_create reports an error the resampler is dropped. The check below then refuses
        // to copy rather than write at the wrong rate.
        if (out.samplerate != in.samplerate) {
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            soxr_error_t made = nullptr;
            resampler.reset(soxr_create(in.samplerate, out.samplerate,
                                        static_cast<unsigned>(in.channels), &made, &io, &quality,
                                        nullptr));
            if (made)
                resampler.reset();
        }
        written = (out.samplerate == in.samplerate || resampler) &&
                  copySound(from.get(), in, to.get(), resampler.get(), progress, cancel);
        // Closing writes the last pages and the header, which a full disk can refuse too.
        written = sf_close(to.release()) == 0 && written;
    }
    // The descriptor is closed last, after libsndfile has written its header through it.
    written = ::close(fd) == 0 && written;
    // An empty result counts as failure even when every call succeeded. On any failure here the
    // PartialFile destructor removes the new file and its entry, and the target keeps whatever it
    // held before.
    if (!written || QFileInfo(partial.path()).size() == 0 || !partial.putInPlace())
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    return true;
}

} // namespace quillora
