// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace quillora {

// A sound file decoded a block at a time, as interleaved float samples at the file's own rate
// and channels: whatever its length, only the block asked for is held.
class DecodedSound {
public:
    virtual ~DecodedSound() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The sample frames the file's header announces; 0 where it does not say.
    virtual qint64 expectedFrames() const = 0;
    // Fills samples with up to maxFrames sample frames; fewer only at the end, 0 after it or
    // when the file cannot be decoded further.
    virtual qint64 read(float* samples, qint64 maxFrames) = 0;
};

// Opens a sound file through libsndfile (WAV, FLAC, Ogg, Opus, MP3), or where libsndfile
// refuses it through FFmpeg (AAC in M4A, and the rest); nothing when neither can decode it.
std::unique_ptr<DecodedSound> openDecodedSound(const QString& path);

// The FFmpeg way alone, for what libsndfile refuses.
std::unique_ptr<DecodedSound> openWithFfmpeg(const QString& path);

} // namespace quillora
