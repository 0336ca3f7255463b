// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace quillora {

struct WaveFormat {
    int bitsPerSample = 16; // 8 (unsigned) or 16
    int channels = 2;       // 1 or 2
    int sampleRate = 44100; // 6000 to 44100

    int blockAlign() const { return bitsPerSample * channels / 8; }
    bool supported() const;
};

// Where a WAV file keeps what a reader needs, found by walking its chunks from the start of the
// file (head: the file's first bytes, enough for every chunk before the sound).
struct WaveLayout {
    bool rf64 = false;
    qint64 ds64At = -1; // an RF64 file's 64-bit sizes: the chunk's own offset
    qint64 junkAt = -1; // room kept for them in a plain file: the JUNK chunk's offset
    WaveFormat format;
    qint64 dataAt = -1; // the first byte of sound
};
// False when head is no WAV file with a format and a sound chunk.
bool readWaveLayout(const QByteArray& head, WaveLayout* layout);

// The most sound a plain WAV file can say it holds: the RIFF size counts the header too.
inline constexpr qint64 kPlainWaveLimit = 0xFFFFFFFFLL - 72;

// The file a capture is written into while it is recorded: a plain PCM WAV (format tag 1) that
// every tool reads, whose JUNK chunk before the format keeps room for RF64's 64-bit sizes. Once
// the sound would pass plainLimit bytes, the header turns into RF64 where it stands: no copy, no
// second file, and the sound goes on being written meanwhile. The header is rewritten on
// request (updateHeader); between updates a reader finds the sound up to the last one.
class WaveSpool {
public:
    // A spool made anew (emptied if it exists, keeping the file itself) for format.
    static std::unique_ptr<WaveSpool> create(const QString& path, const WaveFormat& format,
                                             qint64 plainLimit = kPlainWaveLimit);
    // A spool made by create(), opened to write more sound at its end.
    static std::unique_ptr<WaveSpool> openForAppending(const QString& path,
                                                       qint64 plainLimit = kPlainWaveLimit);
    ~WaveSpool();
    WaveSpool(const WaveSpool&) = delete;
    WaveSpool& operator=(const WaveSpool&) = delete;

    const WaveFormat& format() const { return layout_.format; }
    qint64 soundBytes() const { return soundBytes_; }
    bool rf64() const { return layout_.rf64; }

    // Writes sound at the end; returns how much was written, less than size when the disk is full
    // (or the spool cannot grow past plainLimit).
    qint64 append(const char* data, qint64 size);
    // Makes the header give the sound written so far. False when it could not be written.
    bool updateHeader();
    // Keeps the first bytes of sound only.
    bool truncate(qint64 bytes);

private:
    WaveSpool(int fd, WaveLayout layout, QByteArray head, qint64 soundBytes, qint64 plainLimit);
    bool becomeRf64();

    const int fd_;
    WaveLayout layout_;
    QByteArray head_; // every byte before the sound, as last written
    const qint64 plainLimit_;
    qint64 soundBytes_;
};

} // namespace quillora
