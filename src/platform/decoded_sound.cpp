// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/decoded_sound.h"

#include <QFile>
#include <sndfile.h>

namespace quillora {

namespace {
// Owns the SNDFILE handle for the object's lifetime; copying is deleted so that only the
// destructor closes it.
class SndfileSound final : public DecodedSound {
public:
    SndfileSound(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~SndfileSound() override { sf_close(file_); }
    SndfileSound(const SndfileSound&) = delete;
    SndfileSound& operator=(const SndfileSound&) = delete;

    int sampleRate() const override { return info_.samplerate; }
    int channels() const override { return info_.channels; }
    qint64 expectedFrames() const override { return info_.frames; }
    qint64 read(float* samples, qint64 maxFrames) override {
        // The count is in frames, not samples, so samples must hold maxFrames × channels floats; a
        // negative count from libsndfile is clamped to 0, which callers read as the end.
        return std::max<sf_count_t>(0, sf_readf_float(file_, samples, maxFrames));
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
};

std::unique_ptr<DecodedSound> openWithSndfile(const QString& path) {
    // When reading, libsndfile expects the format field to be zero except for raw files, hence the
    // zero-initialised struct.
    SF_INFO info{};
    // encodeName gives the path in the file system's local 8-bit encoding, which sf_open's char
    // path expects.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    return std::make_unique<SndfileSound>(file, info);
}
} // namespace

std::unique_ptr<DecodedSound> openDecodedSound(const QString& path) {
    if (auto sound = openWithSndfile(path))
        return sound;
    return openWithFfmpeg(path);
}

} // namespace quillora
