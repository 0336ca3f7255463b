// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/connection_probe.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace quillora {

namespace {

int portOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : 80);
}

// One connection attempt; it deletes itself once it has answered.
class ProbeAttempt final : public QObject {
    Q_OBJECT
public:
    // Connected, error and timeout all lead to finish, and the first of them decides the answer.
    ProbeAttempt(QObject* context, std::function<void(bool)> answer)
        : context_(context), answer_(std::move(answer)) {
        connect(&socket_, &QTcpSocket::connected, this, [this] { finish(true); });
        connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(false); });
    }

    void start(const QUrl& url, int timeoutMs) {
        // With no host, the attempt still answers false on a later event loop turn, never inside
        // start.
        if (url.host().isEmpty()) {
            QTimer::singleShot(0, this, [this] { finish(false); });
            return;
        }
        timer_.start(timeoutMs);
        socket_.connectToHost(url.host(), static_cast<quint16>(portOf(url)));
    }

private:
    // done_ makes the first outcome final, so a signal that re-enters through abort or arrives
    // late returns at once. The answer is dropped when the context object is gone, and the attempt
    // deletes itself in every case.
    void finish(bool connected) {
        if (done_)
            return;
        done_ = true;
        timer_.stop();
        socket_.abort();
        if (context_)
            answer_(connected);
        deleteLater();
    }

    QTcpSocket socket_;
    QTimer timer_;
    QPointer<QObject> context_;
    std::function<void(bool)> answer_;
    bool done_ = false;
};

} // namespace

TcpConnectionProbe::TcpConnectionProbe(QUrl probeUrl, int timeoutMs)
    : url_(std::move(probeUrl)), timeoutMs_(timeoutMs) {}

void TcpConnectionProbe::probe(QObject* context, std::function<void(bool)> answer) {
    // The attempt has no parent; it deletes itself when it finishes.
    auto* attempt = new ProbeAttempt(context, std::move(answer));
    attempt->start(url_, timeoutMs_);
}

void NoConnectionProbe::probe(QObject* context, std::function<void(bool)> answer) {
    // Answered later, as a real probe is: callers count on it.
    QMetaObject::invokeMethod(
        context, [answer = std::move(answer)] { answer(false); }, Qt::QueuedConnection);
}

} // namespace quillora

#include "connection_probe.moc"
