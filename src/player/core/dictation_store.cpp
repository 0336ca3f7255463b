// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/dictation_store.h"

#include "player/core/learner_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace quillora {

namespace {

// The same key is used by readFrom and writeTo, so files written by this store can be read back.
const QString kSentencesKey = QStringLiteral("sentences");

// A renamed file is only kept through a power cut once its folder's entry is on disk too;
// QSaveFile syncs the file itself but not the folder.
void syncFolder(const QString& folder) {
    // This is best effort: if the folder cannot be opened, the sync is skipped without a problem
    // being reported.
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

QJsonObject toJson(const DictationEntry& entry) {
    return QJsonObject{{QStringLiteral("cue"), entry.cueIndex},
                       {QStringLiteral("startMs"), entry.startMs},
                       {QStringLiteral("reference"), entry.reference},
                       {QStringLiteral("typed"), entry.typed}};
}

// Each entry is checked on its own, and invalid entries are dropped while the rest are kept. cue
// and startMs must be non-negative numbers, and typed must not be empty. toInt(-1) gives -1 for a
// non-integral cue such as 2.5, so that entry is rejected. A missing reference becomes empty.
std::optional<DictationEntry> entryFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue cue = object.value(QStringLiteral("cue"));
    const QJsonValue start = object.value(QStringLiteral("startMs"));
    const QString typed = object.value(QStringLiteral("typed")).toString();
    if (!cue.isDouble() || !start.isDouble() || cue.toInt(-1) < 0 || start.toDouble() < 0 ||
        typed.isEmpty())
        return std::nullopt;
    return DictationEntry{cue.toInt(), static_cast<qint64>(start.toDouble()),
                          object.value(QStringLiteral("reference")).toString(), typed};
}

QDateTime modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

} // namespace

// current_ starts at the beside path until load() picks the file to use.
DictationStore::DictationStore(QString recordingPath, QString fallbackFolder)
    : recordingPath_(std::move(recordingPath)), fallbackFolder_(std::move(fallbackFolder)),
      current_(besidePath(recordingPath_)) {}

QString DictationStore::besidePath(const QString& recordingPath) {
    return recordingPath + QStringLiteral(".dictation.json");
}

QString DictationStore::fallbackPath() const {
    return fallbackPathFor(recordingPath_, fallbackFolder_, QStringLiteral(".dictation.json"));
}

// Each call starts from a clean state. With neither file present, the store stays empty, points at
// the beside path, and reports no problem.
void DictationStore::load() {
    entries_.clear();
    problem_.clear();
    besideWritable_ = true;
    const QString beside = besidePath(recordingPath_);
    const QString fallback = fallbackPath();
    const bool besideExists = QFileInfo::exists(beside);
    const bool fallbackExists = !fallback.isEmpty() && QFileInfo::exists(fallback);
    current_ = beside;
    // Both exist when the folder stopped being writable after a while: the newer one is the
    // learner's latest text.
    if (fallbackExists && (!besideExists || modified(fallback) > modified(beside)))
        current_ = fallback;
    if (besideExists || fallbackExists)
        readFrom(current_);
}

// A file that cannot be opened leaves the entries empty. For the beside file this also blocks
// later writes there, so its unread content is not replaced.
bool DictationStore::readFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral("无法读取听写记录 %1：%2").arg(path, file.errorString());
        if (path == besidePath(recordingPath_))
            besideWritable_ = false;
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonValue list = document.object().value(kSentencesKey);
    // Unparsable JSON, or an object without a "sentences" array, is moved aside instead of being
    // read as empty.
    if (error.error != QJsonParseError::NoError || !list.isArray()) {
        setAside(path);
        return false;
    }
    // Entries are kept in the file's order; writes keep them sorted by cue.
    for (const QJsonValue& value : list.toArray()) {
        if (auto entry = entryFromJson(value))
            entries_.append(std::move(*entry));
    }
    return true;
}

// Any earlier ".bad" copy is removed so the rename can succeed, which means only the latest
// damaged copy is kept. The folder sync makes the rename persist.
void DictationStore::setAside(const QString& path) {
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        syncFolder(QFileInfo(path).absolutePath());
        problem_ = QStringLiteral("听写记录已损坏，已另存为 %1").arg(aside);
        return;
    }
    problem_ = QStringLiteral("听写记录 %1 已损坏，也无法另存").arg(path);
    if (path == besidePath(recordingPath_))
        besideWritable_ = false;
}

// An exact index-and-start match is tried first, then the same index with the same words. An empty
// reference never matches by words.
int DictationStore::indexOf(int cueIndex, qint64 startMs, const QString& reference) const {
    const auto same = [&](const DictationEntry& entry) {
        return entry.cueIndex == cueIndex && entry.startMs == startMs;
    };
    const auto sameWords = [&](const DictationEntry& entry) {
        return entry.cueIndex == cueIndex && !reference.isEmpty() && entry.reference == reference;
    };
    auto found = std::find_if(entries_.begin(), entries_.end(), same);
    if (found == entries_.end())
        found = std::find_if(entries_.begin(), entries_.end(), sameWords);
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

QString DictationStore::typed(int cueIndex, qint64 startMs, const QString& reference) const {
    const int at = indexOf(cueIndex, startMs, reference);
    return at < 0 ? QString() : entries_[at].typed;
}

// The change is made on a copy and adopted only after a successful write, so on failure entries_
// stays as it was.
bool DictationStore::setTyped(int cueIndex, qint64 startMs, const QString& reference,
                              const QString& typed) {
    QVector<DictationEntry> changed = entries_;
    const int at = indexOf(cueIndex, startMs, reference);
    const DictationEntry entry{cueIndex, startMs, reference, typed};
    // Clearing a sentence that was never typed needs no write.
    if (typed.isEmpty() && at < 0)
        return true;
    if (typed.isEmpty())
        changed.remove(at);
    else if (at >= 0)
        changed[at] = entry;
    else
        changed.insert(std::upper_bound(changed.begin(), changed.end(), entry,
                                        [](const DictationEntry& a, const DictationEntry& b) {
                                            return a.cueIndex < b.cueIndex;
                                        }),
                       entry);
    // Targets are tried in order: first the current file, unless it is the beside file and that
    // file is blocked, then the fallback if it differs. Example: current_ is the beside path, the
    // beside file is blocked, and there is a fallback path, so only the fallback is tried. The
    // first file that takes the write becomes current_.
    QStringList targets;
    if (current_ != besidePath(recordingPath_) || besideWritable_)
        targets.append(current_);
    const QString fallback = fallbackPath();
    if (!fallback.isEmpty() && fallback != current_)
        targets.append(fallback);
    for (const QString& target : targets) {
        if (writeTo(target, changed)) {
            current_ = target;
            entries_ = std::move(changed);
            problem_.clear();
            return true;
        }
    }
    // When at least one target was tried, problem_ already holds the last write's error from
    // writeTo.
    if (targets.isEmpty())
        problem_ =
            QStringLiteral("无法保存听写记录 %1：原有的记录无法读取，也无法另存").arg(current_);
    return false;
}

bool DictationStore::writeTo(const QString& path, const QVector<DictationEntry>& entries) {
    const QString folder = QFileInfo(path).absolutePath();
    // Only the fallback folder is created; the recording's own folder must already exist.
    if (path == fallbackPath())
        QDir().mkpath(folder);
    QJsonArray list;
    for (const DictationEntry& entry : entries)
        list.append(toJson(entry));
    const QByteArray text =
        QJsonDocument(QJsonObject{
                          {QStringLiteral("recording"), QFileInfo(recordingPath_).fileName()},
                          {kSentencesKey, list},
                      })
            .toJson();
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the previous file intact.
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // The fallback folder is the learner's own data: private, like the rest of it.
    if (opened && path == fallbackPath())
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened || file.write(text) != text.size() || !file.commit()) {
        problem_ = QStringLiteral("无法保存听写记录 %1：%2").arg(path, file.errorString());
        return false;
    }
    // The folder is synced after commit(), so the renamed file's entry persists too.
    syncFolder(folder);
    return true;
}

} // namespace quillora
