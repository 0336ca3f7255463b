// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/sentence_finder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>

namespace quillora {

namespace {
constexpr int kKeyBlocks = 32;
constexpr qint64 kKeyBlockBytes = 64 * 1024;
// The envelope alone since "QSM2"; the sentences "QSM1" files carry are not read.
constexpr quint32 kCacheMagic = 0x51534d32; // "QSM2"

// One layout for reading and writing, whatever Qt's defaults become; levels as 4-byte floats.
void setLayout(QDataStream& stream) {
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
}
} // namespace

QString contentKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 size = file.size();
    hash.addData(QByteArray::number(size));
    // The blocks leave most of a long recording unread: two recordings of one length that differ
    // only between them are told apart by when they were last written, which a move or rename
    // keeps and any rewrite changes.
    const QDateTime written = file.fileTime(QFileDevice::FileModificationTime);
    hash.addData(QByteArray::number(written.toMSecsSinceEpoch()));
    const qint64 stride = std::max<qint64>(kKeyBlockBytes, size / kKeyBlocks);
    for (qint64 at = 0; at < size; at += stride) {
        file.seek(at);
        hash.addData(file.read(kKeyBlockBytes));
    }
    // The end, where a longer recording of the same start differs.
    file.seek(std::max<qint64>(0, size - kKeyBlockBytes));
    hash.addData(file.read(kKeyBlockBytes));
    return QString::fromLatin1(hash.result().toHex());
}

QString SoundMapCache::filePath(const QString& key) const {
    return QDir(folder_).filePath(key + QStringLiteral(".map"));
}

std::optional<SoundMap> SoundMapCache::load(const QString& key) const {
    QFile file(filePath(key));
    if (key.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    setLayout(in);
    quint32 magic = 0;
    qint32 frameMs = 0;
    QVector<float> levelsDb;
    in >> magic >> frameMs >> levelsDb;
    if (in.status() != QDataStream::Ok || magic != kCacheMagic || frameMs != rules_.frameMs)
        return std::nullopt;
    return SoundMap::of(std::move(levelsDb), rules_);
}

void SoundMapCache::store(const QString& key, const SoundMap& map) const {
    if (key.isEmpty() || !QDir().mkpath(folder_))
        return;
    QSaveFile file(filePath(key));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    setLayout(out);
    out << kCacheMagic << static_cast<qint32>(map.frameMs) << map.levelsDb;
    file.commit();
}

SentenceFinder::SentenceFinder(QString cacheFolder, PauseRules rules, QObject* parent)
    : QObject(parent), cache_(std::move(cacheFolder), rules), rules_(rules) {
    qRegisterMetaType<SoundMap>("quillora::SoundMap");
}

SentenceFinder::~SentenceFinder() {
    cancelRunning();
}

void SentenceFinder::cancelRunning() {
    if (cancel_)
        *cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    cancel_.reset();
}

void SentenceFinder::analyse(const QString& path) {
    cancelRunning();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<SentenceFinder> self(this);
    worker_ = std::thread([self, path, cancel = cancel_, cache = cache_, rules = rules_] {
        const QString key = contentKey(path);
        std::optional<SoundMap> map = cache.load(key);
        if (!map) {
            map = analyseFile(path, rules, *cancel);
            if (map)
                cache.store(key, *map);
        }
        if (*cancel)
            return;
        // The finder joins this thread before it goes, so it is there to take the answer.
        QMetaObject::invokeMethod(
            self.data(),
            [self, path, map] {
                if (!self)
                    return;
                if (map)
                    Q_EMIT self->found(path, *map);
                else
                    Q_EMIT self->failed(path);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quillora
