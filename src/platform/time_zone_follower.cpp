// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time_zone_follower.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>

namespace quillora {

TimeZoneFollower::TimeZoneFollower(const QString& zoneFile, QObject* parent)
    : QObject(parent), zoneFile_(zoneFile) {
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    following_ = true;
    rereadZone();
    // A zone is usually set by replacing the link, which only the folder sees.
    watcher_.addPath(QFileInfo(zoneFile_).absolutePath());
    watchFile();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &TimeZoneFollower::fileMayHaveChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            &TimeZoneFollower::fileMayHaveChanged);
}

void TimeZoneFollower::watchFile() {
    if (!watcher_.files().contains(zoneFile_))
        watcher_.addPath(zoneFile_);
}

void TimeZoneFollower::fileMayHaveChanged() {
    // A file replaced by a rename is no longer the one watched.
    watchFile();
    const QFileInfo file(zoneFile_);
    if (file.symLinkTarget() == target_ && file.lastModified() == modified_)
        return;
    rereadZone();
    emit zoneChanged();
}

void TimeZoneFollower::rereadZone() {
    const QFileInfo file(zoneFile_);
    target_ = file.symLinkTarget();
    modified_ = file.lastModified();
    // With TZ unset the C library reads the zone at every conversion; with TZ as it was, at none.
    // So: unset (read now), then name the file (the name read last: kept as read).
    qunsetenv("TZ");
    tzset();
    qputenv("TZ", QByteArray(":") + QFile::encodeName(zoneFile_));
    tzset();
}

} // namespace quillora
