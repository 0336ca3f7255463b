// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/http_get.h"

#include "podcast/core/delays.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace quillora {

namespace {

// The scheme is compared in lower case, and a host is required as well.
bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// A few common failures get their own message. Everything else gets a prefix followed by Qt's
// error string.
QString networkErrorText(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器，请检查网络连接");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器中途断开了连接");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("无法建立安全连接（服务器的证书无效）");
    default:
        return QStringLiteral("网络连接出错：") + reply.errorString();
    }
}

} // namespace

// Timeouts, network failures, 5xx, 408 and 429 are retried. Other statuses, redirect refusals and
// Stopped, which includes the size limit, are final.
bool HttpEnd::retryable() const {
    switch (failure) {
    case HttpFailure::TimedOut:
    case HttpFailure::Network:
        return true;
    case HttpFailure::Status:
        return status >= 500 || status == 408 || status == 429;
    default:
        return false;
    }
}

QString httpStatusText(int status) {
    switch (status) {
    case 401:
        return QStringLiteral("需要登录才能访问（401）");
    case 403:
        return QStringLiteral("服务器拒绝访问（403）");
    case 404:
        return QStringLiteral("服务器上没有这个文件（404）");
    case 410:
        return QStringLiteral("文件已从服务器上删除（410）");
    case 429:
        return QStringLiteral("服务器忙，请求过于频繁（429）");
    default:
        return status >= 500 ? QStringLiteral("服务器出错（%1）").arg(status)
                             : QStringLiteral("服务器回答错误（%1）").arg(status);
    }
}

// touch() restarts the single-shot timer on each reply signal and on each progress report, so it
// measures silence rather than total time. When it fires, it marks the timeout and aborts, and
// replyFinished then ends with TimedOut.
HttpGet::HttpGet(QNetworkAccessManager& network, HttpSetup setup, QObject* parent)
    : QObject(parent), network_(network), setup_(std::move(setup)) {
    idle_.setSingleShot(true);
    idle_.setInterval(setup_.idleTimeoutMs);
    connect(&idle_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
}

// Disconnecting first stops the aborted reply's finished signal from calling back into this object
// while it is destroyed.
HttpGet::~HttpGet() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

// permanent_ starts at the requested address, so a fetch with no redirects reports it unchanged
// and fetchFeed sees no move.
void HttpGet::start() {
    permanent_ = setup_.url;
    if (!isWebScheme(setup_.url)) {
        end(HttpFailure::UnsafeRedirect, QStringLiteral("地址必须以 http 或 https 开头"));
        return;
    }
    request(setup_.url);
}

// Every address requested, the first included, goes into visited_ for loop detection. Redirects
// are manual so that each hop passes followRedirect's checks. Extra headers are set after
// User-Agent, so they can replace it.
void HttpGet::request(const QUrl& url) {
    current_ = url;
    visited_.insert(url.toString(QUrl::FullyEncoded));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!setup_.userAgent.isEmpty())
        request.setRawHeader("User-Agent", setup_.userAgent);
    for (const auto& [name, value] : std::as_const(setup_.headers))
        request.setRawHeader(name, value);
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpGet::replyAnswered);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpGet::replyReadable);
    connect(reply_, &QNetworkReply::finished, this, &HttpGet::replyFinished);
    connect(reply_, &QNetworkReply::downloadProgress, this, &HttpGet::touch);
    touch();
}

void HttpGet::touch() {
    if (!done_)
        idle_.start();
}

// 304 is excluded so that a conditional GET's Not Modified counts as the answer. A 3xx without a
// Location header is also treated as an answer.
bool HttpGet::isRedirect() const {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && status != 304 && reply_->hasRawHeader("Location");
}

// answered fires at most once, for the first response that is not a redirect, so its status is the
// final hop's.
void HttpGet::replyAnswered() {
    touch();
    if (answered_ || done_ || !reply_ || isRedirect())
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    status_ = status.toInt();
    answered_ = true;
    Q_EMIT answered();
}

void HttpGet::replyReadable() {
    touch();
    if (done_ || !reply_)
        return;
    if (isRedirect()) {
        reply_->readAll(); // the redirect's own page is not wanted
        return;
    }
    if (!answered_)
        replyAnswered();
    if (done_ || !reply_)
        return;
    const QByteArray bytes = reply_->readAll();
    // Only bodies with status below 300 are passed on, so an error page or a 304 body never
    // reaches the caller.
    if (!bytes.isEmpty() && status_ < 300)
        Q_EMIT received(bytes);
}

void HttpGet::replyFinished() {
    if (done_ || !reply_)
        return;
    // A stop and a timeout both abort the reply. They are checked first so the abort is not
    // reported as a network error.
    if (!stopReason_.isEmpty()) {
        end(HttpFailure::Stopped, stopReason_);
        return;
    }
    if (timedOut_) {
        end(HttpFailure::TimedOut, QStringLiteral("服务器长时间没有响应"));
        return;
    }
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isRedirect()) {
        followRedirect();
        return;
    }
    if (status.isValid() && !answered_)
        replyAnswered();
    if (done_ || !reply_)
        return;
    // The status is checked before the network error, so a 404 gets the status message even though
    // Qt also flags an error.
    if (status_ >= 400) {
        end(HttpFailure::Status, httpStatusText(status_));
        return;
    }
    if (reply_->error() != QNetworkReply::NoError || !status.isValid()) {
        end(HttpFailure::Network, networkErrorText(*reply_));
        return;
    }
    // What is left after the last readyRead.
    const QByteArray rest = reply_->readAll();
    if (!rest.isEmpty() && status_ < 300)
        Q_EMIT received(rest);
    if (!done_)
        end(HttpFailure::None, QString());
}

// Location is resolved against the current hop. The old reply is released before the checks, so
// after a refused redirect header() returns empty.
void HttpGet::followRedirect() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl next = current_.resolved(QUrl::fromEncoded(reply_->rawHeader("Location")));
    reply_->deleteLater();
    reply_.clear();
    if (!isWebScheme(next)) {
        end(HttpFailure::UnsafeRedirect,
            QStringLiteral("服务器把地址重定向到了 http 或 https 以外的地址"));
        return;
    }
    if (current_.scheme().toLower() == QLatin1String("https") &&
        next.scheme().toLower() == QLatin1String("http")) {
        end(HttpFailure::UnsafeRedirect,
            QStringLiteral("服务器把安全的 https 地址重定向到了不安全的 http 地址"));
        return;
    }
    if (visited_.contains(next.toString(QUrl::FullyEncoded))) {
        end(HttpFailure::RedirectLoop, QStringLiteral("服务器的地址重定向陷入了循环"));
        return;
    }
    // visited_ holds every address requested so far. With maxRedirects at 10, the k-th redirect
    // sees k entries, so 10 redirects are followed and the 11th is refused.
    if (visited_.size() > setup_.maxRedirects) {
        end(HttpFailure::TooManyRedirects, QStringLiteral("服务器的地址重定向次数过多"));
        return;
    }
    // permanent_ follows only while every hop so far was 301 or 308. For 301 to B, then 302 to C,
    // then 301 to D, it stays at B.
    const bool permanent = status == 301 || status == 308;
    permanentSoFar_ = permanentSoFar_ && permanent;
    if (permanentSoFar_)
        permanent_ = next;
    request(next);
}

// The call does nothing once the transfer has ended. Without a live reply, it ends at once with
// the reason.
void HttpGet::stop(const QString& reason) {
    if (done_)
        return;
    stopReason_ = reason;
    if (reply_)
        reply_->abort(); // finished() follows, and ends the transfer with the reason
    else
        end(HttpFailure::Stopped, reason);
}

QByteArray HttpGet::header(const QByteArray& name) const {
    return reply_ ? reply_->rawHeader(name) : QByteArray();
}

// done_ makes the ending happen only once. It also makes later touch() calls leave the stopped
// timer alone.
void HttpGet::end(HttpFailure failure, const QString& error) {
    if (done_)
        return;
    done_ = true;
    idle_.stop();
    HttpEnd ending{failure, status_, error, current_, permanent_};
    Q_EMIT finished(ending);
}

namespace {

// One fetch into memory and its later attempts.
class BodyFetcher final : public QObject {
public:
    // The fetcher is a child of context, so destroying context takes the fetcher and its HttpGet
    // with it. Otherwise the fetcher deletes itself after calling done.
    BodyFetcher(QNetworkAccessManager& network, Delays& delays, HttpSetup setup, qint64 maxBytes,
                RetryPolicy retry, QObject* context, std::function<void(BodyFetch)> done)
        : QObject(context), network_(network), delays_(delays), setup_(std::move(setup)),
          maxBytes_(maxBytes), retry_(retry), done_(std::move(done)) {}

    // Each attempt clears the body, so a partial body from a failed attempt never prefixes the
    // next one.
    void attempt() {
        ++attempts_;
        body_.clear();
        auto* get = new HttpGet(network_, setup_, this);
        connect(get, &HttpGet::received, this, [this, get](const QByteArray& bytes) {
            body_ += bytes;
            // The limit is checked as bytes arrive. Stopping aborts the transfer, and the
            // resulting Stopped ending is not retried.
            if (body_.size() > maxBytes_)
                get->stop(QStringLiteral("文件过大（超过 %1 MB）").arg(maxBytes_ >> 20));
        });
        connect(get, &HttpGet::finished, this, [this, get](const HttpEnd& end) {
            // The body is handed on only for a successful ending. The headers come from the reply
            // that ended the transfer.
            BodyFetch fetch{end, end.ok() ? body_ : QByteArray(), get->header("ETag"),
                            get->header("Last-Modified"), get->header("Content-Type")};
            get->deleteLater();
            if (!end.ok() && end.retryable() && attempts_ < retry_.attempts) {
                // The delay doubles with each failure. With firstDelayMs at 1000, the waits are
                // 1000, 2000 and 4000 ms. attempts_ counts every try including the first, so
                // retry_.attempts caps the total.
                delays_.after(retry_.firstDelayMs << (attempts_ - 1), this, [this] { attempt(); });
                return;
            }
            done_(std::move(fetch));
            deleteLater();
        });
        get->start();
    }

private:
    QNetworkAccessManager& network_;
    Delays& delays_;
    HttpSetup setup_;
    qint64 maxBytes_;
    RetryPolicy retry_;
    std::function<void(BodyFetch)> done_;
    QByteArray body_;
    int attempts_ = 0;
};

} // namespace

// The first attempt starts at once. done is called later, from the event loop, never before this
// returns.
void fetchBody(QNetworkAccessManager& network, Delays& delays, HttpSetup setup, qint64 maxBytes,
               RetryPolicy retry, QObject* context, std::function<void(BodyFetch)> done) {
    auto* fetcher = new BodyFetcher(network, delays, std::move(setup), maxBytes, retry, context,
                                    std::move(done));
    fetcher->attempt();
}

} // namespace quillora
