// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillora {

class Delays;

struct HttpSetup {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The longest the server may stay silent, before its answer or in the middle of it.
    int idleTimeoutMs = 30000;
    int maxRedirects = 10;
    QByteArray userAgent;
};

enum class HttpFailure {
    None,
    TimedOut,
    RedirectLoop,
    TooManyRedirects,
    UnsafeRedirect,
    Status, // the server answered with an error status
    Network,
    Stopped, // by the caller: what it says in the end's error
};

// How a transfer ended.
struct HttpEnd {
    HttpFailure failure = HttpFailure::None;
    int status = 0;
    QString error; // in words for the listener; empty when the transfer succeeded
    QUrl finalUrl;
    // The address the first one moved to for good: reached from it through permanent redirects
    // (301, 308) only. The first address itself when it did not move.
    QUrl permanentUrl;

    bool ok() const { return failure == HttpFailure::None; }
    // Worth another attempt later: a lost connection, a silent server, a server error.
    bool retryable() const;
};

// One GET that follows redirects itself, so that it knows which were permanent, refuses a loop,
// an address other than http or https and a step down from https to http, and gives up when the
// server stays silent for too long. Delete it with deleteLater: its signals come from inside the
// network's own calls.
class HttpGet final : public QObject {
    Q_OBJECT
public:
    HttpGet(QNetworkAccessManager& network, HttpSetup setup, QObject* parent = nullptr);
    ~HttpGet() override;

    void start();
    // Ends the transfer as failed with the caller's reason (a disk that is full, an answer the
    // caller cannot use). finished() follows.
    void stop(const QString& reason);

    // Of the final answer, once answered() came.
    int status() const { return status_; }
    QByteArray header(const QByteArray& name) const;

Q_SIGNALS:
    // The final answer's status and headers are known (no more redirects).
    void answered();
    void received(const QByteArray& bytes);
    void finished(const HttpEnd& end);

private:
    void request(const QUrl& url);
    void replyAnswered();
    void replyReadable();
    void replyFinished();
    bool isRedirect() const;
    void followRedirect();
    void end(HttpFailure failure, const QString& error);
    void touch();

    QNetworkAccessManager& network_;
    HttpSetup setup_;
    QPointer<QNetworkReply> reply_;
    QUrl current_;
    QUrl permanent_;
    bool permanentSoFar_ = true;
    QSet<QString> visited_;
    int status_ = 0;
    bool answered_ = false;
    bool done_ = false;
    bool timedOut_ = false;
    QString stopReason_;
    QTimer idle_;
};

// The words for an error status of the server.
QString httpStatusText(int status);

struct RetryPolicy {
    int attempts = 3;
    int firstDelayMs = 5000; // doubled after every failed attempt
};

// What a small transfer into memory gave.
struct BodyFetch {
    HttpEnd end;
    QByteArray body;
    QByteArray etag;
    QByteArray lastModified;
    QByteArray contentType;
};

// Fetches a small document (a feed, a transcript, a picture, a directory's answer) into memory,
// again after a retryable failure, waiting longer each time. More than maxBytes fails. done
// runs once, unless context has gone.
void fetchBody(QNetworkAccessManager& network, Delays& delays, HttpSetup setup, qint64 maxBytes,
               RetryPolicy retry, QObject* context, std::function<void(BodyFetch)> done);

} // namespace quillora
