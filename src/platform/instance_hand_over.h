// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace quillora {

// A later start of the program hands over to the copy that runs for this user: that copy's
// window comes to the front, takes what the later start was asked to do (its wishes: command
// line arguments) and the later start ends. The two meet on a local socket in the
// user's runtime folder (private to the user). A copy that does not answer within the wait
// (hung, or gone and its socket left behind) is not handed over to.
class InstanceHandOver final : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerWaitMs = 3000;
    // How long a start waits for a copy that is itself still starting.
    static constexpr int kStartingCopyWaitMs = 20000;

    explicit InstanceHandOver(QString path = defaultPath(), int answerWaitMs = kAnswerWaitMs);
    // Asks the running copy to come to the front, with the wishes; true once it has taken the
    // request. While no copy listens yet but anotherCopyStarting says one is on its way, asks
    // again.
    bool passToRunningCopy(const std::function<bool()>& anotherCopyStarting = {},
                           const QStringList& wishes = {});
    // From now on, each later start's request runs comeForward with its wishes. Takes over a
    // socket that a copy which ended abnormally left behind: call it only in the copy that holds
    // the instance lock.
    bool serve(std::function<void(const QStringList& wishes)> comeForward);
    bool serve(std::function<void()> comeForward);
    static QString defaultPath();

private:
    enum class Request { Taken, NotTaken, NobodyListens };
    Request ask(const QStringList& wishes);
    void answer(QLocalSocket* request);

    QString path_;
    int answerWaitMs_;
    QLocalServer server_;
    std::function<void(const QStringList&)> comeForward_;
};

} // namespace quillora
