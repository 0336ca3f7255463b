// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/left_captures.h"

#include "platform/mci/partial_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillora {

namespace {

constexpr qint64 kHeaderSearch = 4096;

bool writeLe32(QFile& file, qint64 at, quint32 value) {
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    return file.seek(at) && file.write(reinterpret_cast<const char*>(bytes), 4) == 4;
}

bool writeLe64(QFile& file, qint64 at, qint64 value) {
    uchar bytes[8];
    qToLittleEndian(static_cast<quint64>(value), bytes);
    return file.seek(at) && file.write(reinterpret_cast<const char*>(bytes), 8) == 8;
}

// True while a running device holds the spool: it keeps an exclusive lock on it.
bool heldByARun(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // not ours to judge
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The storage a name stands for: a saved copy may be a second name (a hard link) of a spool.
std::pair<dev_t, ino_t> storageOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
}

} // namespace

bool repairWaveHeader(const QString& path, qint64* frames, WaveFormat* format) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    WaveLayout layout;
    if (!readWaveLayout(file.read(kHeaderSearch), &layout))
        return false;
    const qint64 blockAlign = layout.format.blockAlign();
    const qint64 dataSize = std::max<qint64>(size - layout.dataAt, 0) / blockAlign * blockAlign;
    const qint64 riffSize = layout.dataAt + dataSize - 8;
    bool written = false;
    if (layout.rf64 && layout.ds64At >= 0) {
        written = writeLe64(file, layout.ds64At + 8, riffSize) &&
                  writeLe64(file, layout.ds64At + 16, dataSize) &&
                  writeLe64(file, layout.ds64At + 24, dataSize / blockAlign);
    } else if (!layout.rf64 && riffSize <= 0xFFFFFFFFLL) {
        // Past 4 GiB a plain WAV header cannot say the size: such a file is left as it is.
        written = writeLe32(file, layout.dataAt - 4, static_cast<quint32>(dataSize)) &&
                  writeLe32(file, 4, static_cast<quint32>(riffSize));
    }
    if (!written || !file.resize(layout.dataAt + dataSize))
        return false;
    if (frames)
        *frames = dataSize / blockAlign;
    if (format)
        *format = layout.format;
    return true;
}

namespace {

// Copies of a spool that a run ended before it finished them: a spool's own storage made before
// it grew further (.copy), and, in earlier versions, a spool on its way to RF64 (.rf64). Each
// is half of what its spool holds, which is still there.
void removeHalfMadeCopies(const QDir& folder) {
    const QStringList copies = folder.entryList(
        {QStringLiteral("capture-*.wav.copy"), QStringLiteral("capture-*.wav.rf64")}, QDir::Files);
    for (const QString& copy : copies) {
        const QString spool = folder.filePath(copy.section(QLatin1Char('.'), 0, -2));
        if (QFileInfo::exists(spool) && !heldByARun(spool))
            QFile::remove(folder.filePath(copy));
    }
}

} // namespace

QList<LeftCapture> collectLeftCaptures(const QString& folder) {
    removeLeftPartialFiles(folder);
    removeHalfMadeCopies(QDir(folder));
    QList<LeftCapture> left;
    QSet<std::pair<dev_t, ino_t>> seen;
    const QFileInfoList spools =
        QDir(folder).entryInfoList({QStringLiteral("capture-*.wav")}, QDir::Files, QDir::Time);
    for (const QFileInfo& spool : spools) {
        const QString path = spool.absoluteFilePath();
        if (heldByARun(path))
            continue;
        // A recording staged for encoding shares its spool's storage: one is offered, and the
        // other name goes, which frees nothing and loses nothing.
        const auto storage = storageOf(path);
        if (storage.second != 0 && seen.contains(storage)) {
            QFile::remove(path);
            continue;
        }
        seen.insert(storage);
        LeftCapture capture;
        capture.path = path;
        capture.modified = spool.lastModified();
        if (spool.size() == 0) {
            QFile::remove(path); // made for a recording that never began
            continue;
        }
        if (!repairWaveHeader(path, &capture.frames, &capture.format))
            continue; // not a capture this program can read: left as it is
        if (capture.frames == 0) {
            QFile::remove(path);
            continue;
        }
        left << capture;
    }
    return left;
}

} // namespace quillora
