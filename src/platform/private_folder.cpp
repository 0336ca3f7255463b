// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private_folder.h"

#include "platform/logging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace quillora {

namespace {

// 0700 and 0077: the owner's bits, and the bits that group and others may hold.
constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

// The access list "user: all; group and others: nothing" as the kernel stores it.
QByteArray ownerOnlyAccessList() {
    // One zero-filled header followed by three entries. The kernel's extended-attribute format
    // stores each field little-endian.
    QByteArray list(sizeof(posix_acl_xattr_header) + 3 * sizeof(posix_acl_xattr_entry), '\0');
    auto* header = reinterpret_cast<posix_acl_xattr_header*>(list.data());
    header->a_version = qToLittleEndian<quint32>(POSIX_ACL_XATTR_VERSION);
    auto* entry = reinterpret_cast<posix_acl_xattr_entry*>(header + 1);
    const quint16 entries[3][2] = {
        {ACL_USER_OBJ, ACL_READ | ACL_WRITE | ACL_EXECUTE}, {ACL_GROUP_OBJ, 0}, {ACL_OTHER, 0}};
    for (const auto& [tag, permissions] : entries) {
        entry->e_tag = qToLittleEndian<quint16>(tag);
        entry->e_perm = qToLittleEndian<quint16>(permissions);
        // None of these three tags names a specific user or group, so each carries the undefined
        // id.
        entry->e_id = qToLittleEndian<quint32>(static_cast<quint32>(ACL_UNDEFINED_ID));
        ++entry;
    }
    return list;
}

// What is made in the folder from now on takes no access for group and others.
void keepNewEntriesPrivate(const QByteArray& folder) {
    // Built once and reused on every later call.
    static const QByteArray list = ownerOnlyAccessList();
    // A default access list on the folder is inherited by entries made in it. Filesystems without
    // access lists (EOPNOTSUPP) are passed over silently, and other failures only warn;
    // makePrivateFolder still returns true.
    if (::setxattr(folder.constData(), "system.posix_acl_default", list.constData(),
                   static_cast<size_t>(list.size()), 0) != 0 &&
        errno != EOPNOTSUPP)
        qCWarning(platformLog) << "cannot keep new files private in" << folder << ::strerror(errno);
}

// Takes group and others' access from everything in folder; links are left as they are, since
// changing one would change what it points at.
void closeContents(const QString& folder) {
    // Recursive and includes hidden entries. Without FollowSymlinks, the walk does not descend
    // into linked folders.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QByteArray path = QFile::encodeName(entries.next());
        struct stat entry {};
        // lstat sees a link as itself rather than its target. Entries already closed to others are
        // left untouched, and the 07777 mask drops the file-type bits while keeping setuid, setgid
        // and sticky.
        if (::lstat(path.constData(), &entry) == 0 && !S_ISLNK(entry.st_mode) &&
            (entry.st_mode & kOthers) != 0)
            ::chmod(path.constData(), entry.st_mode & ~kOthers & 07777);
    }
}

} // namespace

bool makePrivateFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing; // the outermost first
    // Walks upward until an existing level or the root is reached. For example, with /home/u
    // existing, /home/u/x/y gives missing = [/home/u/x, /home/u/x/y].
    for (QString level = absolute; !QFileInfo::exists(level) && level != QDir::rootPath();
         level = QFileInfo(level).path())
        missing.prepend(level);
    for (const QString& level : std::as_const(missing))
        if (::mkdir(QFile::encodeName(level).constData(), kOwnerOnly) != 0 && errno != EEXIST) {
            qCWarning(platformLog) << "cannot make the folder" << level << ::strerror(errno);
            return false;
        }
    const QByteArray path = QFile::encodeName(absolute);
    struct stat made {};
    // An existing path that is not a folder fails here.
    if (::stat(path.constData(), &made) != 0 || !S_ISDIR(made.st_mode))
        return false;
    // Only a folder whose mode differs from 0700 is changed. Its contents are closed only when the
    // folder itself had allowed group or others.
    if ((made.st_mode & 07777) != kOwnerOnly) {
        if (::chmod(path.constData(), kOwnerOnly) != 0) {
            qCWarning(platformLog) << "cannot close the folder" << absolute << ::strerror(errno);
            return false;
        }
        if ((made.st_mode & kOthers) != 0)
            closeContents(absolute);
    }
    // Set on every call, including for a folder that was already private.
    keepNewEntriesPrivate(path);
    return true;
}

} // namespace quillora
