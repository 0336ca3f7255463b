// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace quillora {

// Reads the system's time zone once, and again only when it changes. With TZ unset the C library
// looks at /etc/localtime for every local time it converts (dozens of times a second in an idle
// window); naming the file in TZ makes it keep what it read. The file and its folder are watched
// so that a zone set while the program runs (timedatectl) still takes effect. A TZ the user set is
// left alone. Made before the program starts its own threads, which read the environment.
class TimeZoneFollower : public QObject {
    Q_OBJECT
public:
    explicit TimeZoneFollower(const QString& zoneFile = QStringLiteral("/etc/localtime"),
                              QObject* parent = nullptr);

    // False when the user's own TZ is in force and nothing is followed.
    bool following() const { return following_; }

signals:
    void zoneChanged();

private:
    void fileMayHaveChanged();
    void rereadZone();
    void watchFile();

    QString zoneFile_;
    QFileSystemWatcher watcher_;
    bool following_ = false;
    // What the zone file was last read as: its target (a link names the zone) and its stamp.
    QString target_;
    QDateTime modified_;
};

} // namespace quillora
