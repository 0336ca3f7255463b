// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/user_asker.h"

namespace quillora {

DeferredAsker::DeferredAsker(Dialogs& dialogs, QString questionTitle, QString messageTitle,
                             QObject* parent)
    : QObject(parent), dialogs_(dialogs), questionTitle_(std::move(questionTitle)),
      messageTitle_(std::move(messageTitle)) {}

void DeferredAsker::later(std::function<void()> request) {
    QMetaObject::invokeMethod(this, std::move(request), Qt::QueuedConnection);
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

} // namespace quillora
