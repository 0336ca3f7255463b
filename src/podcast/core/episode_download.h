// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/http_get.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace quillora {

class Delays;

struct DownloadOrder {
    QString id; // whose download it is
    QString url;
    QString target; // the finished file; "<target>.part" while it comes in
    // The enclosure's length in the feed, 0 when it gives none. Checked when the server names
    // no length of its own (its own is newer: feeds often keep an old one).
    qint64 expectedLength = 0;
    // The ETag or Last-Modified of the answer a ".part" began with: a resumed download takes
    // the rest only while the file is still that one.
    QByteArray validator;
};

struct DownloadEnd {
    bool ok = false;
    QString error; // in words for the listener
    bool retryable = false;
    // Bytes that came during this attempt: an attempt that moved on earns further attempts.
    qint64 receivedNow = 0;
};

// One episode's sound downloaded into "<target>.part", resumed with Range where a part is there,
// renamed to the target once whole. A failure leaves no target: a part that can be resumed stays,
// a part that cannot (a full disk, a file the server no longer has, one too large) goes.
class EpisodeDownload final : public QObject {
    Q_OBJECT
public:
    EpisodeDownload(QNetworkAccessManager& network, DownloadOrder order, int idleTimeoutMs,
                    QByteArray userAgent, QObject* parent = nullptr);

    void start();
    // Stops without a word; the part stays for a later attempt.
    void cancel();
    const DownloadOrder& order() const { return order_; }

Q_SIGNALS:
    void progressed(qint64 received, qint64 total);
    // The validator of a fresh answer, to be kept for a later resume.
    void validatorKnown(const QByteArray& validator);
    void finished(const DownloadEnd& end);

private:
    QString partPath() const { return order_.target + QStringLiteral(".part"); }
    void request(qint64 offset);
    void answered();
    bool openPart(bool append);
    void write(const QByteArray& bytes);
    void transferEnded(const HttpEnd& end);
    void complete();
    void fail(const QString& error, bool retryable, bool dropPart);
    void restartFromZero();

    QNetworkAccessManager& network_;
    DownloadOrder order_;
    int idleTimeoutMs_;
    QByteArray userAgent_;
    QPointer<HttpGet> get_;
    QFile part_;
    qint64 offset_ = 0;   // where this answer's bytes begin in the file
    qint64 received_ = 0; // bytes of this attempt
    qint64 total_ = -1;   // the whole file's length, when the server says it
    bool restarted_ = false;
    bool restartPending_ = false;
    bool partWhole_ = false; // a 416 answer said the part already holds the whole file
    bool done_ = false;
};

struct DownloadPolicy {
    int running = 2; // at the same time
    int idleTimeoutMs = 60000;
    RetryPolicy retry{5, 2000};
    QByteArray userAgent;
};

// The downloads, a few at a time; a download that failed in a way worth trying again is tried
// again, later each time, as long as its attempts move on or it has attempts left.
class DownloadQueue final : public QObject {
    Q_OBJECT
public:
    DownloadQueue(QNetworkAccessManager& network, Delays& delays, DownloadPolicy policy,
                  QObject* parent = nullptr);

    // Nothing happens for an id that is queued or running already.
    void add(const DownloadOrder& order);
    // Forgets a download; a running one stops, its part stays.
    void cancel(const QString& id);
    bool has(const QString& id) const;
    bool isRunning(const QString& id) const;
    int runningCount() const;

Q_SIGNALS:
    void started(const QString& id);
    void progressed(const QString& id, qint64 received, qint64 total);
    void validatorKnown(const QString& id, const QByteArray& validator);
    void finished(const QString& id, const DownloadEnd& end);

private:
    struct Entry {
        DownloadOrder order;
        int failedAttempts = 0;
        bool waiting = true; // for a free place; false while it runs or waits to try again
        QPointer<EpisodeDownload> download;
    };
    void pump();
    void run(Entry& entry);
    void ended(const QString& id, const DownloadEnd& end);

    QNetworkAccessManager& network_;
    Delays& delays_;
    DownloadPolicy policy_;
    QList<Entry> entries_;
};

} // namespace quillora
