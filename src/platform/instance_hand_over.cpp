// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance_hand_over.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace quillora {

namespace {

// "come-forward", then each wish percent-encoded after a blank, on one line.
const QByteArray kComeForward = QByteArrayLiteral("come-forward");
// Compared against the whole line readLine returns, newline included.
const QByteArray kTaken = QByteArrayLiteral("taken\n");
// A request longer than this is no request of the program's.
constexpr qint64 kLongestRequest = 64 * 1024;

// Percent-encoding keeps blanks and newlines inside a wish from splitting the line. For example,
// wishes {"a b"} give "come-forward a%20b\n".
QByteArray requestLine(const QStringList& wishes) {
    QByteArray line = kComeForward;
    for (const QString& wish : wishes)
        line += ' ' + wish.toUtf8().toPercentEncoding();
    return line + '\n';
}

} // namespace

InstanceHandOver::InstanceHandOver(QString path, int answerWaitMs)
    : path_(std::move(path)), answerWaitMs_(answerWaitMs) {}

QString InstanceHandOver::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quillora.socket"));
}

bool InstanceHandOver::passToRunningCopy(const std::function<bool()>& anotherCopyStarting,
                                         const QStringList& wishes) {
    // One deadline covers all retries, not each attempt.
    const QDeadlineTimer deadline(kStartingCopyWaitMs);
    for (;;) {
        const Request request = ask(wishes);
        if (request != Request::NobodyListens)
            return request == Request::Taken;
        // Retries only while nobody listens. It gives up once the callback is empty or says false,
        // or once 20 seconds have passed. Tries are spaced 100 ms apart.
        if (!anotherCopyStarting || !anotherCopyStarting() || deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

// Only a failed connection counts as NobodyListens. A copy that accepted the connection and then
// stalls is NotTaken, which passToRunningCopy does not retry.
InstanceHandOver::Request InstanceHandOver::ask(const QStringList& wishes) {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(answerWaitMs_))
        return Request::NobodyListens;
    socket.write(requestLine(wishes));
    if (!socket.waitForBytesWritten(answerWaitMs_))
        return Request::NotTaken;
    // Each wait gets its own answerWaitMs, so an answer arriving in pieces can take longer than
    // one wait in total.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(answerWaitMs_))
            return Request::NotTaken;
    return socket.readLine() == kTaken ? Request::Taken : Request::NotTaken;
}

bool InstanceHandOver::serve(std::function<void()> comeForward) {
    return serve([comeForward = std::move(comeForward)](const QStringList&) { comeForward(); });
}

bool InstanceHandOver::serve(std::function<void(const QStringList& wishes)> comeForward) {
    comeForward_ = std::move(comeForward);
    // Deletes a socket left at the path before listening. This is why only the lock holder may
    // call serve.
    QLocalServer::removeServer(path_);
    // Only the same user may connect to the socket.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection. Each socket deletes itself once disconnected.
        while (QLocalSocket* request = server_.nextPendingConnection()) {
            connect(request, &QLocalSocket::disconnected, request, &QObject::deleteLater);
            connect(request, &QLocalSocket::readyRead, this, [this, request] { answer(request); });
        }
    });
    return server_.listen(path_);
}

void InstanceHandOver::answer(QLocalSocket* request) {
    // A partial line waits for the next readyRead. Past 64 KiB without a newline, the connection
    // is dropped instead.
    if (!request->canReadLine()) {
        if (request->bytesAvailable() > kLongestRequest)
            request->disconnectFromServer();
        return;
    }
    // Anything else the socket carries is no request of the program's and is dropped.
    const QList<QByteArray> words = request->readLine(kLongestRequest).trimmed().split(' ');
    if (words.first() == kComeForward) {
        QStringList wishes;
        for (qsizetype i = 1; i < words.size(); ++i)
            wishes << QString::fromUtf8(QByteArray::fromPercentEncoding(words[i]));
        // The answer goes out before the callback runs, so the later start is not kept waiting by
        // the callback's work.
        request->write(kTaken);
        request->flush();
        if (comeForward_)
            comeForward_(wishes);
    }
    // One request per connection, whatever it was.
    request->disconnectFromServer();
}

} // namespace quillora
