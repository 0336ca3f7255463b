// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"

#include <QMutex>
#include <atomic>
#include <future>

namespace quillora {

inline const QString kListenerStationsFileName = QStringLiteral("stations.json");

// The most stations the listener's list holds: the page shows every one of them and the program
// indexes their names, so the list stays within what both do quickly.
constexpr qsizetype kMaxListenerStations = 100000;
// Said when an imported file would take the list past its most stations.
QString tooLargeImportMessage(qsizetype maxStations = kMaxListenerStations);
// Said when a station is added to a full list.
QString fullListMessage(qsizetype maxStations = kMaxListenerStations);

// A station of the listener's list and the number the page names it by. Numbers are given as the
// list is read and as stations are added; they hold for this run of the program only.
struct ListedStation {
    quint64 id = 0;
    StationEntry station;
};

// How a change of the list went.
enum class StationChange {
    Done,
    Refused,    // the station is not sound, or the list would be too long: message says why
    NotFound,   // no station has that number (the page's list is out of date)
    Unwritable, // the file could not be written: message says why, the list stays as it was
};

struct StationChangeResult {
    StationChange outcome = StationChange::Done;
    QString message;
    ListedStation station; // the station as it is kept now (added, edited, removed or moved)
    qsizetype position = -1;
};

struct StationImportResult {
    StationChange outcome = StationChange::Done;
    QString message;
    QList<ListedStation> added; // in the file's order, after the stations already listed
};

// The listener's own stations, kept in one file ({"stations": [...]}) of the user's data folder.
// Shared by the site server's threads and the windows, so every call is guarded. Each change
// writes the whole file at once (a crash leaves the old file or the new one, never half of
// either) and takes effect only once it is written.
class UserStationStore {
public:
    explicit UserStationStore(QString filePath, qsizetype maxStations = kMaxListenerStations);
    ~UserStationStore();
    UserStationStore(const UserStationStore&) = delete;
    UserStationStore& operator=(const UserStationStore&) = delete;

    // Reads the file. A missing file is an empty list; a damaged one is moved aside to
    // "<file>.bad" (never emptied in place) and said in problem().
    void load();
    // Reads the file on a thread of its own while the program starts; every other call waits
    // until it is read.
    void loadInBackground();
    QList<StationEntry> stations() const;
    QList<ListedStation> listedStations() const;
    // The stations' names, in their order.
    QStringList stationNames() const;
    // Changes whenever the list does.
    quint64 version() const;

    // Writes the whole list at once. False, with problem() saying why, when it could not be
    // written.
    bool replace(const QList<StationEntry>& stations);

    // One station at a time, as the page edits the list. A station is taken only when sound
    // (listenerStationProblem), and kept tidied.
    StationChangeResult add(const StationEntry& station);
    StationChangeResult update(quint64 id, const StationEntry& station);
    StationChangeResult remove(quint64 id);
    // Moves the station to the position it is to have in the list.
    StationChangeResult move(quint64 id, qsizetype position);

    // Adds the sound stations of an imported file whose streams the list does not have yet (nor
    // an earlier entry of the file). Refused whole when the list would grow past
    // maxStations().
    StationImportResult importStations(const QList<StationEntry>& candidates);

    // What went wrong with the file, in words for the listener; empty when nothing did.
    QString problem() const;
    QString filePath() const { return path_; }
    qsizetype maxStations() const { return maxStations_; }

private:
    void awaitLoad() const;
    bool write(const QList<StationEntry>& stations);
    void commit(QList<StationEntry> stations, QList<quint64> ids);
    QList<quint64> newIds(qsizetype count);
    qsizetype positionOf(quint64 id) const;

    const QString path_;
    const qsizetype maxStations_;
    mutable QMutex mutex_;
    QList<StationEntry> stations_;
    QList<quint64> ids_; // beside stations_
    QStringList names_;  // beside stations_
    std::shared_future<void> loading_;
    quint64 nextId_ = 1;
    std::atomic<quint64> version_{0};
    QString problem_;
};

} // namespace quillora
