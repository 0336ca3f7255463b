// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"

#include <QMutex>

namespace quillora {

inline const QString kListenerStationsFileName = QStringLiteral("stations.json");

// The listener's own stations, kept in one file ({"stations": [...]}) of the user's data folder.
// Shared by the site server's thread and the windows, so every call is guarded.
class UserStationStore {
public:
    explicit UserStationStore(QString filePath);

    // Reads the file. A missing file is an empty list; a damaged one is moved aside to
    // "<file>.bad" (never emptied in place) and said in problem().
    void load();
    QList<StationEntry> stations() const;
    // Writes the whole list at once (a crash leaves the old file or the new one, never half of
    // either). False, with problem() saying why, when it could not be written.
    bool replace(const QList<StationEntry>& stations);
    // What went wrong with the file, in words for the listener; empty when nothing did.
    QString problem() const;
    QString filePath() const { return path_; }

private:
    const QString path_;
    mutable QMutex mutex_;
    QList<StationEntry> stations_;
    QString problem_;
};

} // namespace quillora
