// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/user_stations.h"

#include "station/core/station_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace quillora {

QString tooLargeImportMessage(qsizetype maxStations) {
    return QStringLiteral("文件太大：最多 %1 个电台").arg(maxStations);
}

QString fullListMessage(qsizetype maxStations) {
    return QStringLiteral("我的电台已满：最多 %1 个电台").arg(maxStations);
}

namespace {

// A result for a change that did not happen: the station stays default-built with id 0 and the
// position stays -1, so only outcome and message carry anything.
StationChangeResult refused(StationChange outcome, const QString& message) {
    StationChangeResult result;
    result.outcome = outcome;
    result.message = message;
    return result;
}

StationChangeResult noSuchStation() {
    return refused(StationChange::NotFound, QStringLiteral("没有这个电台，请重新打开本页"));
}

} // namespace

UserStationStore::UserStationStore(QString filePath, qsizetype maxStations)
    : path_(std::move(filePath)), maxStations_(maxStations) {}

// A reading under way ends before the list it fills.
UserStationStore::~UserStationStore() {
    awaitLoad();
}

// Holds the mutex for the whole reading, so calls that pass awaitLoad see the complete list. A
// missing file takes neither branch and commits an empty list with no problem; an unreadable one
// commits an empty list with its reason in problem_.
void UserStationStore::load() {
    QMutexLocker lock(&mutex_);
    problem_.clear();
    QList<StationEntry> stations;
    QFile file(path_);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral("无法读取我的电台文件 %1：%2").arg(path_, file.errorString());
    } else if (file.isOpen()) {
        StationsReading reading = readStationsJson(file.readAll());
        file.close();
        if (reading.valid && reading.hasList) {
            stations = std::move(reading.stations);
        } else {
            // Any earlier .bad copy is removed first because QFile::rename does not replace an
            // existing file; only the newest damaged file is kept aside.
            const QString aside = path_ + QStringLiteral(".bad");
            QFile::remove(aside);
            if (QFile::rename(path_, aside))
                problem_ = QStringLiteral("我的电台文件已损坏，已另存为 %1").arg(aside);
            else
                problem_ = QStringLiteral("我的电台文件 %1 已损坏，也无法另存").arg(path_);
        }
    }
    commit(stations, newIds(stations.size()));
}

void UserStationStore::loadInBackground() {
    // Shared so the const awaitLoad can wait on copies of it from any thread; the lambda captures
    // this, and the destructor's wait keeps the store alive until the reading ends.
    loading_ = std::async(std::launch::async, [this] { load(); }).share();
}

// Each caller waits on a copy of its own: a shared future is safe to wait on from many threads
// that way.
void UserStationStore::awaitLoad() const {
    if (std::shared_future<void> loading = loading_; loading.valid())
        loading.wait();
}

QList<StationEntry> UserStationStore::stations() const {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    return stations_;
}

QStringList UserStationStore::stationNames() const {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    return names_;
}

quint64 UserStationStore::version() const {
    awaitLoad();
    // Read without the mutex: version_ is atomic, and commit bumps it only after the stations, ids
    // and names are replaced.
    return version_.load();
}

QList<ListedStation> UserStationStore::listedStations() const {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    QList<ListedStation> listed;
    listed.reserve(stations_.size());
    for (qsizetype i = 0; i < stations_.size(); ++i)
        listed.append(ListedStation{ids_[i], stations_[i]});
    return listed;
}

bool UserStationStore::replace(const QList<StationEntry>& stations) {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    // The file is written first and the list replaced only on success; on failure stations_ stays
    // as it was and write has set problem_.
    if (!write(stations))
        return false;
    commit(stations, newIds(stations.size()));
    return true;
}

StationChangeResult UserStationStore::add(const StationEntry& station) {
    if (const QString problem = listenerStationProblem(station); !problem.isEmpty())
        return refused(StationChange::Refused, problem);
    awaitLoad();
    QMutexLocker lock(&mutex_);
    // With a maximum of 100000, a list holding 100000 stations refuses the next one; a list
    // holding 99999 takes it.
    if (stations_.size() >= maxStations_)
        return refused(StationChange::Refused, fullListMessage(maxStations_));
    QList<StationEntry> stations = stations_;
    stations.append(tidiedListenerStation(station));
    if (!write(stations))
        return refused(StationChange::Unwritable, problem_);
    QList<quint64> ids = ids_;
    ids += newIds(1);
    commit(stations, ids);
    // Read back from stations_ after commit, so the caller gets the tidied station with its new
    // id, at the last index.
    return {StationChange::Done,
            {},
            ListedStation{ids_.last(), stations_.last()},
            stations_.size() - 1};
}

StationChangeResult UserStationStore::update(quint64 id, const StationEntry& station) {
    if (const QString problem = listenerStationProblem(station); !problem.isEmpty())
        return refused(StationChange::Refused, problem);
    awaitLoad();
    QMutexLocker lock(&mutex_);
    const qsizetype position = positionOf(id);
    if (position < 0)
        return noSuchStation();
    QList<StationEntry> stations = stations_;
    stations[position] = tidiedListenerStation(station);
    if (!write(stations))
        return refused(StationChange::Unwritable, problem_);
    commit(stations, ids_);
    return {StationChange::Done, {}, ListedStation{id, stations_[position]}, position};
}

StationChangeResult UserStationStore::remove(quint64 id) {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    const qsizetype position = positionOf(id);
    if (position < 0)
        return noSuchStation();
    QList<StationEntry> stations = stations_;
    // Taken from the copy, so the removed station can still be returned once stations_ no longer
    // holds it.
    const StationEntry removed = stations.takeAt(position);
    if (!write(stations))
        return refused(StationChange::Unwritable, problem_);
    QList<quint64> ids = ids_;
    ids.removeAt(position);
    commit(stations, ids);
    return {StationChange::Done, {}, ListedStation{id, removed}, position};
}

StationChangeResult UserStationStore::move(quint64 id, qsizetype position) {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    const qsizetype from = positionOf(id);
    if (from < 0)
        return noSuchStation();
    // position is the index the station ends at: in [A, B, C], moving A to 2 gives [B, C, A]. A
    // move to the station's own position still writes the file and bumps the version.
    if (position < 0 || position >= stations_.size())
        return refused(StationChange::Refused, QStringLiteral("无法移到这个位置"));
    QList<StationEntry> stations = stations_;
    stations.move(from, position);
    if (!write(stations))
        return refused(StationChange::Unwritable, problem_);
    QList<quint64> ids = ids_;
    ids.move(from, position);
    commit(stations, ids);
    return {StationChange::Done, {}, ListedStation{id, stations_[position]}, position};
}

StationImportResult UserStationStore::importStations(const QList<StationEntry>& candidates) {
    // Checked and tidied before the list is locked: only the merge waits for other changes.
    QList<StationEntry> sound;
    sound.reserve(candidates.size());
    for (const StationEntry& candidate : candidates) {
        StationEntry station = tidiedListenerStation(candidate);
        if (listenerStationProblem(station).isEmpty())
            sound.append(std::move(station));
    }
    awaitLoad();
    QMutexLocker lock(&mutex_);
    QSet<QString> known;
    known.reserve(stations_.size() + sound.size());
    // Listed streams start as known, so a candidate is skipped when its stream matches a listed
    // station or an earlier candidate.
    for (const StationEntry& station : std::as_const(stations_))
        known.insert(station.stream);
    QList<StationEntry> stations = stations_;
    const qsizetype before = stations.size();
    for (StationEntry& station : sound) {
        if (known.contains(station.stream))
            continue;
        known.insert(station.stream);
        stations.append(std::move(station));
        // Checked after each append: with 99999 listed and two new streams, the second append
        // makes 100001, and the whole import returns before writing, leaving the list untouched.
        if (stations.size() > maxStations_)
            return {StationChange::Refused, tooLargeImportMessage(maxStations_), {}};
    }
    StationImportResult result;
    // Nothing new: Done with an empty added list, no write and no version change.
    if (stations.size() == before)
        return result;
    if (!write(stations))
        return {StationChange::Unwritable, problem_, {}};
    QList<quint64> ids = ids_;
    ids += newIds(stations.size() - before);
    commit(stations, ids);
    result.added.reserve(stations_.size() - before);
    for (qsizetype i = before; i < stations_.size(); ++i)
        result.added.append(ListedStation{ids_[i], stations_[i]});
    return result;
}

QString UserStationStore::problem() const {
    awaitLoad();
    QMutexLocker lock(&mutex_);
    return problem_;
}

bool UserStationStore::write(const QList<StationEntry>& stations) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    const QByteArray text = stationsDocument(stations);
    // QSaveFile writes to a temporary file and replaces the real one only on commit; when open, a
    // short write or commit fails, the uncommitted temporary is discarded and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        problem_ = QStringLiteral("无法保存我的电台文件 %1：%2").arg(path_, file.errorString());
        return false;
    }
    // A successful write clears any earlier problem, including one left by load.
    problem_.clear();
    return true;
}

// Takes both lists by value and moves them in; every caller passes lists of equal length. names_
// is rebuilt here so stationNames can hand it out without walking the stations.
void UserStationStore::commit(QList<StationEntry> stations, QList<quint64> ids) {
    stations_ = std::move(stations);
    ids_ = std::move(ids);
    names_.clear();
    names_.reserve(stations_.size());
    for (const StationEntry& station : std::as_const(stations_))
        names_.append(station.name);
    ++version_;
}

// nextId_ only grows, so an id once handed out goes to no other station while the store lives,
// even across a reload.
QList<quint64> UserStationStore::newIds(qsizetype count) {
    QList<quint64> ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        ids.append(nextId_++);
    return ids;
}

qsizetype UserStationStore::positionOf(quint64 id) const {
    return ids_.indexOf(id);
}

} // namespace quillora
