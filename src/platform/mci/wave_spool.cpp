// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/wave_spool.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

// Every chunk before the sound lies within this many bytes of the start, in one page: a header
// written in one call is never half written, whatever ends the program.
constexpr qint64 kHeaderRoom = 4096;
// An RF64 file's ds64 chunk without a table: its RIFF size, sound size and frame count (8 bytes
// each) and the table's length (4 bytes).
constexpr quint32 kDs64Size = 28;

// Callers check that the four bytes lie inside the array: the chunk walk needs at + 8 within head,
// and the format fields need at + 24.
quint32 le32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

void putLe32(QByteArray& bytes, qint64 at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

void putLe64(QByteArray& bytes, qint64 at, quint64 value) {
    qToLittleEndian(value, bytes.data() + at);
}

void putId(QByteArray& bytes, qint64 at, const char* id) {
    bytes.replace(at, 4, id, 4);
}

// A new spool's header: RIFF, the JUNK chunk that keeps ds64's room, a PCM format chunk and the
// sound chunk's header, with no sound yet.
QByteArray newHeader(const WaveFormat& format) {
    // The layout is RIFF 12 bytes, JUNK header 8, its body 28, fmt header 8, body 16 and data
    // header 8. That puts the fmt chunk at 48, the data header at 72 and the sound at 80.
    QByteArray head(12 + 8 + kDs64Size + 8 + 16 + 8, '\0');
    putId(head, 0, "RIFF");
    putId(head, 8, "WAVE");
    putId(head, 12, "JUNK");
    putLe32(head, 16, kDs64Size);
    const qint64 fmt = 20 + kDs64Size;
    putId(head, fmt, "fmt ");
    putLe32(head, fmt + 4, 16);
    qToLittleEndian<quint16>(1, head.data() + fmt + 8); // PCM
    qToLittleEndian<quint16>(static_cast<quint16>(format.channels), head.data() + fmt + 10);
    putLe32(head, fmt + 12, static_cast<quint32>(format.sampleRate));
    // The byte rate is sampleRate × blockAlign; for 16-bit stereo at 44100 Hz that is 44100 × 4 =
    // 176400.
    putLe32(head, fmt + 16, static_cast<quint32>(format.sampleRate * format.blockAlign()));
    qToLittleEndian<quint16>(static_cast<quint16>(format.blockAlign()), head.data() + fmt + 20);
    qToLittleEndian<quint16>(static_cast<quint16>(format.bitsPerSample), head.data() + fmt + 22);
    putId(head, fmt + 24, "data");
    // The RIFF size counts everything after its own 8 bytes: 80 − 8 = 72. The data size stays 0
    // because the array was zero-filled.
    putLe32(head, 4, static_cast<quint32>(head.size() - 8));
    return head;
}

// Short writes are continued and EINTR is retried. On an error or a zero-byte write, *written
// still tells how much got through, which append relies on.
bool writeAll(int fd, const char* data, qint64 size, qint64* written) {
    *written = 0;
    while (*written < size) {
        const ssize_t done = ::write(fd, data + *written, static_cast<size_t>(size - *written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        *written += done;
    }
    return true;
}

} // namespace

bool WaveFormat::supported() const {
    return (bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2) &&
           sampleRate >= 6000 && sampleRate <= 44100;
}

bool readWaveLayout(const QByteArray& head, WaveLayout* layout) {
    WaveLayout found;
    found.rf64 = head.startsWith("RF64");
    if (head.size() < 12 || !(head.startsWith("RIFF") || found.rf64) || head.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    // Chunks are walked by their sizes, and an odd size is followed by one pad byte. A 7-byte
    // chunk at 12 puts the next one at 12 + 8 + 7 + 1 = 28.
    for (qint64 at = 12; at + 8 <= head.size();) {
        const QByteArray id = head.mid(at, 4);
        const qint64 size = le32(head, at + 4);
        if (id == "ds64" && size >= kDs64Size) {
            found.ds64At = at;
        } else if (id == "JUNK" && size >= kDs64Size && found.junkAt < 0) {
            found.junkAt = at;
        } else if (id == "fmt " && at + 24 <= head.size()) {
            found.format.channels = le16(head, at + 10);
            found.format.sampleRate = static_cast<int>(le32(head, at + 12));
            found.format.bitsPerSample = le16(head, at + 22);
            // A zero block align is refused here, so the later divisions and remainders by
            // blockAlign cannot divide by zero.
            haveFormat = found.format.blockAlign() > 0 && found.format.sampleRate > 0;
        } else if (id == "data") {
            // A data chunk met before any usable fmt chunk makes the file unreadable.
            if (!haveFormat)
                return false;
            found.dataAt = at + 8;
            *layout = found;
            return true;
        }
        at += 8 + size + (size & 1);
    }
    // No data chunk within head: the head must cover every chunk before the sound, which is why a
    // reopened file reads kHeaderRoom bytes.
    return false;
}

WaveSpool::WaveSpool(int fd, WaveLayout layout, QByteArray head, qint64 soundBytes,
                     qint64 plainLimit)
    : fd_(fd), layout_(layout), head_(std::move(head)), plainLimit_(plainLimit),
      soundBytes_(soundBytes) {}

WaveSpool::~WaveSpool() {
    ::close(fd_);
}

// O_TRUNC empties an existing file, and a new file is readable by its owner only. The layout is
// read back from the header just written, the same way a reopened spool finds it.
std::unique_ptr<WaveSpool> WaveSpool::create(const QString& path, const WaveFormat& format,
                                             qint64 plainLimit) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    const QByteArray head = newHeader(format);
    qint64 written = 0;
    WaveLayout layout;
    if (!writeAll(fd, head.constData(), head.size(), &written) || !readWaveLayout(head, &layout)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<WaveSpool>(new WaveSpool(fd, layout, head, 0, plainLimit));
}

std::unique_ptr<WaveSpool> WaveSpool::openForAppending(const QString& path, qint64 plainLimit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    QByteArray head(kHeaderRoom, '\0');
    const ssize_t got = ::pread(fd, head.data(), static_cast<size_t>(head.size()), 0);
    struct stat info {};
    WaveLayout layout;
    // head.left(got) keeps the zero fill past the file's end from being walked as chunks. An empty
    // file gives got == 0 and is refused.
    if (got <= 0 || ::fstat(fd, &info) != 0 || !readWaveLayout(head.left(got), &layout)) {
        ::close(fd);
        return nullptr;
    }
    // head_ keeps only the bytes before the sound, which are exactly the bytes updateHeader
    // rewrites.
    head.truncate(layout.dataAt);
    // The length comes from the file's size, not from the header, because the header may lag
    // behind the sound written.
    const qint64 onDisk = std::max<qint64>(info.st_size - layout.dataAt, 0);
    // A write cut short may have left part of a frame: what follows starts on a whole one.
    const qint64 sound = onDisk - onDisk % layout.format.blockAlign();
    // The descriptor opens at offset 0 without O_APPEND, so it is moved to the end for appends to
    // follow the kept sound.
    if ((sound != onDisk && ::ftruncate(fd, layout.dataAt + sound) != 0) ||
        ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<WaveSpool>(new WaveSpool(fd, layout, head, sound, plainLimit));
}

qint64 WaveSpool::append(const char* data, qint64 size) {
    qint64 room = size;
    // If the switch to RF64 fails, only what fits under the limit is written. With limit 1000, 990
    // bytes held and 20 offered, 10 are written; once past the limit, 0.
    if (!layout_.rf64 && soundBytes_ + size > plainLimit_ && !becomeRf64())
        room = std::clamp<qint64>(plainLimit_ - soundBytes_, 0, size);
    qint64 written = 0;
    writeAll(fd_, data, room, &written);
    // The count follows what reached the disk, even when writeAll stopped early.
    soundBytes_ += written;
    return written;
}

// The switch is one write of the header: a reader finds the file plain or RF64, never between.
bool WaveSpool::becomeRf64() {
    if (layout_.junkAt < 0)
        return false; // no room for the 64-bit sizes
    // The plain layout and header are kept so that a failed header write leaves the in-memory
    // state matching the file.
    const WaveLayout plain = layout_;
    const QByteArray plainHead = head_;
    layout_.rf64 = true;
    // ds64 takes JUNK's place with the same 28-byte body, so no offset after it moves.
    layout_.ds64At = plain.junkAt;
    layout_.junkAt = -1;
    putId(head_, 0, "RF64");
    putId(head_, layout_.ds64At, "ds64");
    if (updateHeader())
        return true;
    layout_ = plain;
    head_ = plainHead;
    return false;
}

bool WaveSpool::updateHeader() {
    // For example, dataAt 80 and 1000 bytes of sound give 80 − 8 + 1000 = 1072.
    const qint64 riffSize = layout_.dataAt - 8 + soundBytes_;
    if (layout_.rf64) {
        // The 32-bit sizes say "see ds64".
        putLe32(head_, 4, 0xFFFFFFFF);
        putLe32(head_, layout_.dataAt - 4, 0xFFFFFFFF);
        // The ds64 body holds the RIFF size at +8, the sound size at +16 and the frame count at
        // +24. For 1000 bytes with a block align of 4, the count is 250.
        putLe64(head_, layout_.ds64At + 8, static_cast<quint64>(riffSize));
        putLe64(head_, layout_.ds64At + 16, static_cast<quint64>(soundBytes_));
        putLe64(head_, layout_.ds64At + 24,
                static_cast<quint64>(soundBytes_ / layout_.format.blockAlign()));
    } else {
        putLe32(head_, 4, static_cast<quint32>(riffSize));
        putLe32(head_, layout_.dataAt - 4, static_cast<quint32>(soundBytes_));
    }
    // pwrite at offset 0 leaves the file position at the end, so appends go on after the sound.
    // The whole header goes in one call.
    return ::pwrite(fd_, head_.constData(), static_cast<size_t>(head_.size()), 0) == head_.size();
}

bool WaveSpool::truncate(qint64 bytes) {
    // The header is not rewritten here, and soundBytes_ changes only when both calls succeed. The
    // seek puts the next append right after the kept bytes.
    if (::ftruncate(fd_, layout_.dataAt + bytes) != 0 || ::lseek(fd_, 0, SEEK_END) < 0)
        return false;
    soundBytes_ = bytes;
    return true;
}

} // namespace quillora
