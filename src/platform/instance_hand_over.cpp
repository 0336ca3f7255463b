// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance_hand_over.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace quillora {

namespace {

const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");
const QByteArray kTaken = QByteArrayLiteral("taken\n");

} // namespace

InstanceHandOver::InstanceHandOver(QString path, int answerWaitMs)
    : path_(std::move(path)), answerWaitMs_(answerWaitMs) {}

QString InstanceHandOver::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quillora.socket"));
}

bool InstanceHandOver::passToRunningCopy(const std::function<bool()>& anotherCopyStarting) {
    const QDeadlineTimer deadline(kStartingCopyWaitMs);
    for (;;) {
        const Request request = ask();
        if (request != Request::NobodyListens)
            return request == Request::Taken;
        if (!anotherCopyStarting || !anotherCopyStarting() || deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

InstanceHandOver::Request InstanceHandOver::ask() {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(answerWaitMs_))
        return Request::NobodyListens;
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(answerWaitMs_))
        return Request::NotTaken;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(answerWaitMs_))
            return Request::NotTaken;
    return socket.readLine() == kTaken ? Request::Taken : Request::NotTaken;
}

bool InstanceHandOver::serve(std::function<void()> comeForward) {
    comeForward_ = std::move(comeForward);
    QLocalServer::removeServer(path_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* request = server_.nextPendingConnection()) {
            connect(request, &QLocalSocket::disconnected, request, &QObject::deleteLater);
            connect(request, &QLocalSocket::readyRead, this, [this, request] { answer(request); });
        }
    });
    return server_.listen(path_);
}

void InstanceHandOver::answer(QLocalSocket* request) {
    if (!request->canReadLine())
        return;
    // Anything else the socket carries is no request of the program's and is dropped.
    if (request->readLine() == kComeForward) {
        request->write(kTaken);
        request->flush();
        if (comeForward_)
            comeForward_();
    }
    request->disconnectFromServer();
}

} // namespace quillora
