// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/partial_file.h"

#include "platform/mci/native_path.h"
#include "platform/mci/sound_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillora {

namespace {

// The entries live in a folder of their own among the spools.
constexpr auto kListName = "partial-saves";
constexpr int kNameTries = 16;

QString listPath(const QString& listFolder) {
    return QDir(listFolder).filePath(QString::fromLatin1(kListName));
}

QString randomToken() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < 10; ++i)
        token += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(36)]);
    return token;
}

// What tells one file from any other, whatever its name: its device, its inode and when it was
// made (an inode number is used again as soon as a file is removed). Empty when the file is not
// there or is no plain file.
QByteArray identityOf(const QByteArray& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0 ||
        !S_ISREG(info.stx_mode))
        return {};
    QByteArray identity = QByteArray::number(info.stx_dev_major) + ':' +
                          QByteArray::number(info.stx_dev_minor) + ' ' +
                          QByteArray::number(static_cast<qulonglong>(info.stx_ino));
    // A file system that does not keep the time of making leaves the inode alone to tell.
    if (info.stx_mask & STATX_BTIME)
        identity += ' ' + QByteArray::number(static_cast<qlonglong>(info.stx_btime.tv_sec)) + '.' +
                    QByteArray::number(info.stx_btime.tv_nsec);
    return identity;
}

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, static_cast<size_t>(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= done;
    }
    return true;
}

// Copies what from holds into to, in the kernel where it can: shared or cloned on one file
// system, sent across others, read and written where neither works.
bool copyBytes(int from, int to) {
    constexpr size_t kStep = 1 << 24;
    for (const bool sameFileSystem : {true, false}) {
        for (;;) {
            const ssize_t done = sameFileSystem
                                     ? ::copy_file_range(from, nullptr, to, nullptr, kStep, 0)
                                     : ::sendfile(to, from, nullptr, kStep);
            if (done == 0)
                return true;
            if (done > 0)
                continue;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            break; // not this way between these two: the next way, from where it got to
        }
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(to, buffer.data(), got))
            return false;
    }
}

} // namespace

PartialFile::PartialFile(QString target, QString listFolder)
    : target_(std::move(target)), listFolder_(std::move(listFolder)) {}

PartialFile::~PartialFile() {
    if (made_ && !placed_)
        ::unlink(nativePath(path_).constData());
    dropEntry();
}

// Picks a name not in use beside the target and lists it, before anything is made under it.
bool PartialFile::list() {
    const QString token = randomToken();
    path_ = QFileInfo(target_).absoluteDir().filePath(
        QStringLiteral(".quillora-%1.partial").arg(token));
    struct stat existing {};
    if (::lstat(nativePath(path_).constData(), &existing) == 0)
        return false;
    const QString folder = listPath(listFolder_);
    if (!QDir().mkpath(folder)) {
        // Without the list the save still goes on: it matters more than tidying up after a crash.
        qCWarning(soundLog) << "cannot list the partial file in" << folder;
        return true;
    }
    entryPath_ = QDir(folder).filePath(token);
    entry_ =
        ::open(nativePath(entryPath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (entry_ < 0) {
        const bool taken = errno == EEXIST;
        entryPath_.clear();
        return !taken;
    }
    ::flock(entry_, LOCK_EX | LOCK_NB);
    const QByteArray name = nativePath(path_) + '\0';
    if (!writeAll(entry_, name.constData(), name.size()))
        qCWarning(soundLog) << "cannot list the partial file" << path_;
    return true;
}

// The entry says which file was made, so that the next start removes that file and no other.
void PartialFile::noteMade() {
    made_ = true;
    const QByteArray identity = identityOf(nativePath(path_));
    if (entry_ >= 0 && !identity.isEmpty())
        writeAll(entry_, identity.constData(), identity.size());
}

void PartialFile::dropEntry() {
    if (entry_ < 0)
        return;
    ::unlink(nativePath(entryPath_).constData());
    ::close(entry_);
    entry_ = -1;
    entryPath_.clear();
}

// Lists a new name and makes the file under it; another name when that one was taken meanwhile.
template <typename Make> bool PartialFile::make(Make&& makeAt) {
    if (made_)
        return false;
    for (int tries = 0; tries < kNameTries; ++tries) {
        if (!list()) {
            dropEntry();
            continue;
        }
        if (makeAt(nativePath(path_))) {
            noteMade();
            return true;
        }
        const int failure = errno;
        dropEntry();
        if (failure != EEXIST)
            return false;
    }
    return false;
}

int PartialFile::create() {
    int fd = -1;
    make([&fd](const QByteArray& at) {
        fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    return fd;
}

bool PartialFile::linkTo(const QString& existing) {
    return make([&existing](const QByteArray& at) {
        return ::link(nativePath(existing).constData(), at.constData()) == 0;
    });
}

bool PartialFile::copyFrom(const QString& existing) {
    const int from = ::open(nativePath(existing).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    const int to = create();
    // A copy cut short (a full disk) is a failure, and so is one whose last blocks the file
    // system refuses as it closes.
    const bool copied = to >= 0 && copyBytes(from, to);
    const bool closed = to >= 0 && ::close(to) == 0;
    ::close(from);
    return copied && closed;
}

bool PartialFile::putInPlace() {
    if (!made_ || ::rename(nativePath(path_).constData(), nativePath(target_).constData()) != 0)
        return false;
    placed_ = true;
    dropEntry();
    return true;
}

void removeLeftPartialFiles(const QString& listFolder) {
    const QDir list(listPath(listFolder));
    for (const QString& name : list.entryList(QDir::Files | QDir::Hidden)) {
        const QString entryPath = list.filePath(name);
        const int entry = ::open(nativePath(entryPath).constData(), O_RDONLY | O_CLOEXEC);
        if (entry < 0)
            continue;
        if (::flock(entry, LOCK_EX | LOCK_NB) != 0) {
            ::close(entry); // a save under way in a running program
            continue;
        }
        QFile file;
        QByteArray content;
        if (file.open(entry, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            content = file.read(64 * 1024);
        const qsizetype end = content.indexOf('\0');
        const QByteArray path = end < 0 ? QByteArray() : content.left(end);
        const QByteArray identity = end < 0 ? QByteArray() : content.mid(end + 1);
        if (!path.isEmpty() && !identity.isEmpty() && identityOf(path) == identity)
            ::unlink(path.constData());
        ::unlink(nativePath(entryPath).constData());
        ::close(entry);
    }
}

} // namespace quillora
