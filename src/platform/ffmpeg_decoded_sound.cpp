// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/decoded_sound.h"
#include "platform/ffmpeg_library.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quillora {

namespace {
// Decodes the file's best audio stream a packet at a time and turns each decoded frame into
// interleaved floats at the stream's own rate; what a read does not take waits for the next.
class FfmpegSound final : public DecodedSound {
public:
    explicit FfmpegSound(const FfmpegLibrary& ffmpeg) : ffmpeg_(ffmpeg) {}
    ~FfmpegSound() override {
        ffmpeg_.freeResampler(&resampler_);
        ffmpeg_.freeFrame(&frame_);
        ffmpeg_.freePacket(&packet_);
        ffmpeg_.freeCodecContext(&decoder_);
        ffmpeg_.closeInput(&format_);
    }
    FfmpegSound(const FfmpegSound&) = delete;
    FfmpegSound& operator=(const FfmpegSound&) = delete;

    bool open(const QString& path);

    int sampleRate() const override { return decoder_->sample_rate; }
    int channels() const override { return decoder_->ch_layout.nb_channels; }
    qint64 expectedFrames() const override;
    qint64 read(float* samples, qint64 maxFrames) override;

private:
    bool decodeNextFrame();
    bool convertFrame();

    const FfmpegLibrary& ffmpeg_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int stream_ = -1;
    bool drained_ = false;
    // Decoded samples a read has not taken yet, and where the next read starts in them.
    std::vector<float> waiting_;
    std::size_t taken_ = 0;
};

bool FfmpegSound::open(const QString& path) {
    if (ffmpeg_.openInput(&format_, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    if (ffmpeg_.findStreamInfo(format_, nullptr) < 0)
        return false;
    const AVCodec* codec = nullptr;
    stream_ = ffmpeg_.findBestStream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec)
        return false;
    decoder_ = ffmpeg_.allocCodecContext(codec);
    packet_ = ffmpeg_.allocPacket();
    frame_ = ffmpeg_.allocFrame();
    if (!decoder_ || !packet_ || !frame_)
        return false;
    if (ffmpeg_.parametersToContext(decoder_, format_->streams[stream_]->codecpar) < 0 ||
        ffmpeg_.openCodec(decoder_, codec, nullptr) < 0)
        return false;
    return decoder_->sample_rate > 0 && decoder_->ch_layout.nb_channels > 0;
}

qint64 FfmpegSound::expectedFrames() const {
    if (format_->duration <= 0)
        return 0;
    return format_->duration * decoder_->sample_rate / AV_TIME_BASE;
}

qint64 FfmpegSound::read(float* samples, qint64 maxFrames) {
    const auto channelCount = static_cast<std::size_t>(channels());
    const auto wanted = static_cast<std::size_t>(maxFrames) * channelCount;
    std::size_t filled = 0;
    while (filled < wanted) {
        if (taken_ == waiting_.size() && !decodeNextFrame())
            break;
        const std::size_t take = std::min(wanted - filled, waiting_.size() - taken_);
        std::memcpy(samples + filled, waiting_.data() + taken_, take * sizeof(float));
        filled += take;
        taken_ += take;
    }
    return static_cast<qint64>(filled / channelCount);
}

// The decoder's send/receive dance: packets of the stream go in until a frame comes out; at the
// end of the file the decoder is drained of what it still holds.
bool FfmpegSound::decodeNextFrame() {
    for (;;) {
        const int received = ffmpeg_.receiveFrame(decoder_, frame_);
        if (received == 0)
            return convertFrame();
        if (received != AVERROR(EAGAIN) || drained_)
            return false;
        if (ffmpeg_.readFrame(format_, packet_) < 0) {
            ffmpeg_.sendPacket(decoder_, nullptr);
            drained_ = true;
            continue;
        }
        // A damaged packet is skipped: the rest of the recording still counts.
        if (packet_->stream_index == stream_)
            ffmpeg_.sendPacket(decoder_, packet_);
        ffmpeg_.unrefPacket(packet_);
    }
}

bool FfmpegSound::convertFrame() {
    // A stream whose channels change on the way is not one recording.
    if (frame_->ch_layout.nb_channels != channels())
        return false;
    if (!resampler_) {
        // Only the sample format changes: planar or integer samples become interleaved floats.
        if (ffmpeg_.allocResampler(&resampler_, &frame_->ch_layout, AV_SAMPLE_FMT_FLT,
                                   frame_->sample_rate, &frame_->ch_layout,
                                   static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate,
                                   0, nullptr) < 0 ||
            ffmpeg_.initResampler(resampler_) < 0)
            return false;
    }
    const auto channelCount = static_cast<std::size_t>(frame_->ch_layout.nb_channels);
    waiting_.resize(static_cast<std::size_t>(frame_->nb_samples) * channelCount);
    auto* out = reinterpret_cast<uint8_t*>(waiting_.data());
    const int converted =
        ffmpeg_.convert(resampler_, &out, frame_->nb_samples,
                        const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    if (converted < 0)
        return false;
    waiting_.resize(static_cast<std::size_t>(converted) * channelCount);
    taken_ = 0;
    return true;
}
} // namespace

std::unique_ptr<DecodedSound> openWithFfmpeg(const QString& path) {
    const std::optional<FfmpegLibrary>& ffmpeg = FfmpegLibrary::instance();
    if (!ffmpeg)
        return nullptr;
    auto sound = std::make_unique<FfmpegSound>(*ffmpeg);
    if (!sound->open(path))
        return nullptr;
    return sound;
}

} // namespace quillora
