// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"

#include <QObject>
#include <deque>
#include <functional>
#include <optional>

namespace quillora {

// What the recording models need from the user. Every request is answered later, from the event
// loop, so that a model never waits inside a box in the middle of one of its own steps (its
// monitor keeps ticking while a box is open).
class UserAsker {
public:
    using Answer = std::function<void(const std::optional<QString>&)>;

    virtual ~UserAsker() = default;
    // A Yes/No question; onYes runs after a Yes, nothing after a No.
    virtual void ask(const QString& question, std::function<void()> onYes) = 0;
    // A Yes/No question whose answer, either one, is wanted.
    virtual void askYesNo(const QString& question, std::function<void(bool yes)> answered) = 0;
    // A box with an OK button only.
    virtual void tell(const QString& text, BoxIcon icon = BoxIcon::None) = 0;
    // An input box: the typed text, or nothing when it was cancelled.
    virtual void askText(const QString& prompt, const QString& title, const QString& proposal,
                         Answer answered) = 0;
    // The file dialogs: the chosen file, or nothing when cancelled.
    virtual void askSaveFile(const FileDialogSetup& setup, Answer answered) = 0;
    virtual void askOpenFile(const FileDialogSetup& setup, Answer answered) = 0;
    // Runs then once every request made before it has been answered.
    virtual void afterAnswers(std::function<void()> then) = 0;
};

// Opens the boxes through the dialogs once the step that asked has returned to the event loop,
// one at a time and in the order they were asked for: a request made while a box is open waits
// until that box has been answered. Answers that come after this object has gone are dropped.
class DeferredAsker final : public QObject, public UserAsker {
    Q_OBJECT
public:
    DeferredAsker(Dialogs& dialogs, QString questionTitle, QString messageTitle,
                  QObject* parent = nullptr);

    void ask(const QString& question, std::function<void()> onYes) override;
    void askYesNo(const QString& question, std::function<void(bool yes)> answered) override;
    void tell(const QString& text, BoxIcon icon = BoxIcon::None) override;
    void askText(const QString& prompt, const QString& title, const QString& proposal,
                 Answer answered) override;
    void askSaveFile(const FileDialogSetup& setup, Answer answered) override;
    void askOpenFile(const FileDialogSetup& setup, Answer answered) override;
    void afterAnswers(std::function<void()> then) override;

private:
    void later(std::function<void()> request);
    void openWaitingBoxes();

    Dialogs& dialogs_;
    QString questionTitle_;
    QString messageTitle_;
    std::deque<std::function<void()>> waiting_;
    bool opening_ = false;   // a request runs: the ones asked meanwhile wait for it
    bool scheduled_ = false; // the event loop will open the waiting boxes
};

} // namespace quillora
