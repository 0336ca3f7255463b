// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/episode_download.h"

#include "podcast/core/delays.h"
#include "podcast/core/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

namespace quillora {

namespace {

// "bytes 100-199/1000", "bytes */1000": the first byte (-1 for "*") and the whole length (-1
// for "*"). False when the header is not one of these.
bool readContentRange(const QByteArray& header, qint64& first, qint64& total) {
    static const QRegularExpression pattern(
        QStringLiteral("^bytes\\s+(?:(\\d+)-(\\d+)|\\*)/(\\d+|\\*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header).trimmed());
    if (!match.hasMatch())
        return false;
    first = match.captured(1).isEmpty() ? -1 : match.captured(1).toLongLong();
    total = match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong();
    return true;
}

} // namespace

EpisodeDownload::EpisodeDownload(QNetworkAccessManager& network, DownloadOrder order,
                                 int idleTimeoutMs, QByteArray userAgent, QObject* parent)
    : QObject(parent), network_(network), order_(std::move(order)), idleTimeoutMs_(idleTimeoutMs),
      userAgent_(std::move(userAgent)) {}

// Resumes from whatever the part already holds. A part of 5000 bytes asks for "bytes=5000-", and
// no part asks for the whole file.
void EpisodeDownload::start() {
    if (!makePrivateFolder(QFileInfo(order_.target).absolutePath())) {
        fail(QStringLiteral("无法建立文件夹 %1").arg(QFileInfo(order_.target).absolutePath()),
             false, false);
        return;
    }
    const QFileInfo part(partPath());
    request(part.isFile() ? part.size() : 0);
}

// Each request starts its own count: received_ and total_ describe only this answer. offset_
// records where the answer's bytes are meant to land in the part.
void EpisodeDownload::request(qint64 offset) {
    offset_ = offset;
    received_ = 0;
    total_ = -1;
    // The bytes as they are on the server: a range of a compressed answer would be a range of
    // something else.
    HttpSetup setup{
        QUrl(order_.url), {{"Accept-Encoding", "identity"}}, idleTimeoutMs_, 10, userAgent_};
    if (offset > 0) {
        setup.headers.append({"Range", QByteArray("bytes=") + QByteArray::number(offset) + '-'});
        // If-Range only goes out with a validator. With one, a server whose file changed answers
        // 200 with the whole file, which the 200 branch below handles by truncating the part.
        if (!order_.validator.isEmpty())
            setup.headers.append({"If-Range", order_.validator});
    }
    // Owned by this object as parent. answered comes before the bytes, so the part is opened
    // before write is called.
    get_ = new HttpGet(network_, std::move(setup), this);
    connect(get_, &HttpGet::answered, this, &EpisodeDownload::answered);
    connect(get_, &HttpGet::received, this, &EpisodeDownload::write);
    connect(get_, &HttpGet::finished, this, &EpisodeDownload::transferEnded);
    get_->start();
}

void EpisodeDownload::answered() {
    const int status = get_->status();
    // A range must begin exactly at offset_. With a part of 5000 bytes, "bytes 5000-9999/10000" is
    // appended and total_ becomes 10000; "bytes 0-9999/10000" cannot be joined on and restarts the
    // download.
    if (status == 206) {
        qint64 first = -1;
        qint64 total = -1;
        // The rest of the part, or nothing: a range that starts elsewhere cannot be joined on.
        if (!readContentRange(get_->header("Content-Range"), first, total) || first != offset_) {
            restartFromZero();
            return;
        }
        total_ = total;
        if (!openPart(true))
            return;
    } else if (status == 200) {
        // A whole file: the server ignored the range, or the file changed since the part began.
        offset_ = 0;
        bool known = false;
        const qint64 length = get_->header("Content-Length").toLongLong(&known);
        total_ = known ? length : -1;
        const QByteArray etag = get_->header("ETag");
        // A strong ETag is preferred. A weak one ("W/...") or a missing one falls back to
        // Last-Modified, and an empty result is stored but not announced.
        const QByteArray validator =
            !etag.isEmpty() && !etag.startsWith("W/") ? etag : get_->header("Last-Modified");
        order_.validator = validator;
        if (!validator.isEmpty())
            Q_EMIT validatorKnown(validator);
        if (!openPart(false))
            return;
    } else if (status == 416 && offset_ > 0) {
        qint64 first = -1;
        qint64 total = -1;
        if (readContentRange(get_->header("Content-Range"), first, total) && total == offset_)
            partWhole_ = true; // the part already holds all of it
        else
            restartFromZero();
        return;
    } else {
        // The part stays closed here, so write drops the error's body and the part is left as it
        // was.
        return; // an error status: the transfer ends with it
    }
    // The offset is included, so a resumed download reports the bytes it already had.
    Q_EMIT progressed(offset_, total_);
}

bool EpisodeDownload::openPart(bool append) {
    part_.setFileName(partPath());
    // Append keeps a resumed part's bytes, while Truncate drops what a changed file left behind.
    // Unbuffered writes reach the file at once, so the size check in write sees a failure on the
    // same call.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (append ? QIODevice::Append : QIODevice::Truncate);
    if (!part_.open(mode, kPrivateFilePermissions)) {
        fail(QStringLiteral("无法写入文件 %1：%2").arg(partPath(), part_.errorString()), false,
             false);
        return false;
    }
    return true;
}

void EpisodeDownload::write(const QByteArray& bytes) {
    // Bytes are ignored once the download has ended, while a restart waits, or when no part was
    // opened, as after an error status.
    if (done_ || restartPending_ || !part_.isOpen())
        return;
    if (part_.write(bytes) != bytes.size()) {
        // A write failure drops the part and is not retried. A full disk shows up either as Qt's
        // ResourceError or as ENOSPC left in errno.
        const bool full = part_.error() == QFileDevice::ResourceError || errno == ENOSPC;
        fail(full ? QStringLiteral("磁盘空间不足，下载已停止")
                  : QStringLiteral("无法写入文件：%1").arg(part_.errorString()),
             false, true);
        return;
    }
    received_ += bytes.size();
    Q_EMIT progressed(offset_ + received_, total_);
}

void EpisodeDownload::transferEnded(const HttpEnd& end) {
    part_.close();
    // A pending restart takes over from here, since its queued call will start a new request.
    if (done_ || restartPending_)
        return;
    if (partWhole_) {
        complete();
        return;
    }
    if (!end.ok()) {
        // A file the server no longer has will not come back: nothing of it is kept.
        const bool gone =
            end.failure == HttpFailure::Status && (end.status == 404 || end.status == 410);
        fail(end.error, end.retryable(), gone);
        return;
    }
    complete();
}

void EpisodeDownload::complete() {
    // Measures the whole part on disk, resumed bytes included, not just this attempt's received_.
    const qint64 size = QFileInfo(partPath()).size();
    const qint64 expected = total_ >= 0 ? total_ : order_.expectedLength;
    // With an expected length of 10000 and a part of 9000 bytes, the part is kept and the failure
    // is retryable, so the next attempt resumes at 9000. When neither the server nor the feed
    // gives a length, only the empty-file check below applies.
    if (expected > 0 && size < expected) {
        fail(QStringLiteral("下载的文件不完整（应有 %1 字节，只收到 %2 字节）")
                 .arg(expected)
                 .arg(size),
             true, false);
        return;
    }
    if (expected > 0 && size > expected) {
        fail(QStringLiteral("下载的文件比应有的长（应有 %1 字节，收到 %2 字节），已丢弃")
                 .arg(expected)
                 .arg(size),
             false, true);
        return;
    }
    if (size == 0) {
        fail(QStringLiteral("服务器送来的文件是空的"), false, true);
        return;
    }
    // QFile::rename does not overwrite an existing file, so an old target is removed first.
    QFile::remove(order_.target);
    if (!QFile::rename(partPath(), order_.target)) {
        fail(QStringLiteral("无法把下载的文件改名为 %1").arg(order_.target), false, false);
        return;
    }
    QFile::setPermissions(order_.target, kPrivateFilePermissions);
    done_ = true;
    Q_EMIT finished(DownloadEnd{true, QString(), false, received_});
}

void EpisodeDownload::fail(const QString& error, bool retryable, bool dropPart) {
    // done_ makes every end happen once, whether it comes through fail, complete or cancel.
    if (done_)
        return;
    done_ = true;
    part_.close();
    if (dropPart)
        QFile::remove(partPath());
    if (get_) {
        // Disconnecting before stopping keeps anything the stop emits from coming back into
        // answered, write or transferEnded.
        get_->disconnect(this);
        get_->stop(error);
        get_->deleteLater();
    }
    Q_EMIT finished(DownloadEnd{false, error, retryable, received_});
}

void EpisodeDownload::restartFromZero() {
    // Not from inside the network's own signal: the answer is left to end, unheard, first.
    restartPending_ = true;
    // The queued call runs after the current signal returns. restartPending_ keeps write and
    // transferEnded silent until it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            restartPending_ = false;
            if (done_)
                return;
            get_->disconnect(this);
            get_->stop(QString());
            get_->deleteLater();
            part_.close();
            QFile::remove(partPath());
            // Only one restart from zero is allowed per download; a second bad answer to a resume
            // ends it with the part dropped.
            if (restarted_) {
                fail(QStringLiteral("服务器对续传请求的回答有误"), false, true);
                return;
            }
            restarted_ = true;
            // With offset 0 no Range or If-Range is sent, so the server has to send the whole
            // file.
            request(0);
        },
        Qt::QueuedConnection);
}

// Unlike fail, cancel emits no finished and leaves the part on disk.
void EpisodeDownload::cancel() {
    if (done_)
        return;
    done_ = true;
    part_.close();
    if (get_) {
        get_->disconnect(this);
        get_->stop(QStringLiteral("已取消"));
        get_->deleteLater();
    }
}

DownloadQueue::DownloadQueue(QNetworkAccessManager& network, Delays& delays, DownloadPolicy policy,
                             QObject* parent)
    : QObject(parent), network_(network), delays_(delays), policy_(std::move(policy)) {}

void DownloadQueue::add(const DownloadOrder& order) {
    // Ids are unique in entries_, and a second add of the same id is dropped.
    if (has(order.id))
        return;
    Entry entry;
    entry.order = order;
    entries_.append(std::move(entry));
    pump();
}

bool DownloadQueue::has(const QString& id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&id](const Entry& entry) { return entry.order.id == id; });
}

bool DownloadQueue::isRunning(const QString& id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&id](const Entry& entry) {
        return entry.order.id == id && entry.download;
    });
}

int DownloadQueue::runningCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
        return !entry.download.isNull();
    }));
}

void DownloadQueue::pump() {
    // By id: a download that ends at once changes the list under a loop over it.
    QStringList ready;
    // Ids are gathered first because run can end a download at once, for instance when its folder
    // cannot be made. That erases from entries_ while the loop is still going.
    for (const Entry& entry : std::as_const(entries_))
        if (entry.waiting)
            ready << entry.order.id;
    for (const QString& id : std::as_const(ready)) {
        // The running count is checked again before each start, since a download that ended at
        // once frees its place.
        if (runningCount() >= policy_.running)
            return;
        for (Entry& entry : entries_)
            if (entry.order.id == id && entry.waiting) {
                run(entry);
                break;
            }
    }
}

void DownloadQueue::run(Entry& entry) {
    entry.waiting = false;
    // The lambdas capture the id, not the entry, because the entry reference is invalid once
    // entries_ changes.
    const QString id = entry.order.id;
    auto* download =
        new EpisodeDownload(network_, entry.order, policy_.idleTimeoutMs, policy_.userAgent, this);
    entry.download = download;
    connect(download, &EpisodeDownload::progressed, this,
            [this, id](qint64 received, qint64 total) { Q_EMIT progressed(id, received, total); });
    connect(download, &EpisodeDownload::validatorKnown, this, [this, id](const QByteArray& v) {
        // The stored order keeps the new validator, so a retry, which is built from entry.order,
        // sends If-Range with it.
        for (Entry& e : entries_)
            if (e.order.id == id)
                e.order.validator = v;
        Q_EMIT validatorKnown(id, v);
    });
    connect(download, &EpisodeDownload::finished, this,
            [this, id, download](const DownloadEnd& end) {
                download->deleteLater();
                ended(id, end);
            });
    Q_EMIT started(id);
    download->start();
}

void DownloadQueue::ended(const QString& id, const DownloadEnd& end) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&id](const Entry& entry) { return entry.order.id == id; });
    if (it == entries_.end())
        return;
    it->download.clear();
    if (!end.ok && end.retryable) {
        // A download that moved on starts its count again: a connection that keeps breaking
        // still brings the whole file in the end.
        if (end.receivedNow > 0)
            it->failedAttempts = 0;
        ++it->failedAttempts;
        if (it->failedAttempts < policy_.retry.attempts) {
            // The wait doubles with each failure: with firstDelayMs 2000 the waits are 2000, 4000
            // and 8000 ms. Meanwhile the entry is neither waiting nor running, so pump passes it
            // over.
            delays_.after(policy_.retry.firstDelayMs << (it->failedAttempts - 1), this, [this, id] {
                for (Entry& entry : entries_)
                    if (entry.order.id == id && !entry.download)
                        entry.waiting = true;
                pump();
            });
            // The ended download's place is free now, so a queued one can take it during the wait.
            pump();
            return;
        }
    }
    // Ending well, failing for good and running out of attempts all reach here, and only these
    // emit finished.
    entries_.erase(it);
    Q_EMIT finished(id, end);
    pump();
}

void DownloadQueue::cancel(const QString& id) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&id](const Entry& entry) { return entry.order.id == id; });
    if (it == entries_.end())
        return;
    const QPointer<EpisodeDownload> download = it->download;
    // The entry is erased first, so nothing the download does while stopping can find it; its
    // cancel emits no finished anyway.
    entries_.erase(it);
    if (download) {
        download->cancel();
        download->deleteLater();
    }
    pump();
}

} // namespace quillora
