// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/user_asker.h"

#include <QPointer>

namespace quillora {

DeferredAsker::DeferredAsker(Dialogs& dialogs, QString questionTitle, QString messageTitle,
                             QObject* parent)
    : QObject(parent), dialogs_(dialogs), questionTitle_(std::move(questionTitle)),
      messageTitle_(std::move(messageTitle)) {}

void DeferredAsker::later(std::function<void()> request) {
    waiting_.push_back(std::move(request));
    if (opening_ || scheduled_)
        return; // the requests under way take this one up after theirs
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            openWaitingBoxes();
        },
        Qt::QueuedConnection);
}

void DeferredAsker::openWaitingBoxes() {
    // A box runs its own event loop until it is answered: what is asked meanwhile joins the queue
    // and opens once this box has closed and its answer has been taken.
    const QPointer<DeferredAsker> self(this);
    opening_ = true;
    while (!waiting_.empty()) {
        const std::function<void()> request = std::move(waiting_.front());
        waiting_.pop_front();
        request();
        if (!self)
            return; // an answer ended the asker's owner
    }
    opening_ = false;
}

void DeferredAsker::ask(const QString& question, std::function<void()> onYes) {
    later([this, question, onYes = std::move(onYes)] {
        if (dialogs_.question(question, questionTitle_))
            onYes();
    });
}

void DeferredAsker::askYesNo(const QString& question, std::function<void(bool yes)> answered) {
    later([this, question, answered = std::move(answered)] {
        answered(dialogs_.question(question, questionTitle_));
    });
}

void DeferredAsker::tell(const QString& text, BoxIcon icon) {
    later([this, text, icon] { dialogs_.message(text, messageTitle_, icon); });
}

void DeferredAsker::askText(const QString& prompt, const QString& title, const QString& proposal,
                            Answer answered) {
    later([this, prompt, title, proposal, answered = std::move(answered)] {
        answered(dialogs_.input(prompt, title, proposal));
    });
}

void DeferredAsker::askSaveFile(const FileDialogSetup& setup, Answer answered) {
    later([this, setup, answered = std::move(answered)] { answered(dialogs_.saveFile(setup)); });
}

void DeferredAsker::askOpenFile(const FileDialogSetup& setup, Answer answered) {
    later([this, setup, answered = std::move(answered)] { answered(dialogs_.openFile(setup)); });
}

void DeferredAsker::afterAnswers(std::function<void()> then) {
    later(std::move(then));
}

} // namespace quillora
