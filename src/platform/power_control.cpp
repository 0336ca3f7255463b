// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power_control.h"

#include "platform/logging.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <unistd.h>

namespace quillora {

namespace {

// logind's bus name, its manager object's path, and the interfaces of the manager and of a session
// object.
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

void logLine(const QString& line) {
    qCWarning(powerLog).noquote() << line;
}

} // namespace

// The force bit is removed before the action is named, and any action other than shutdown or
// reboot is named logoff. For example, flags 6 (2|4) gives "power action: restart (forced)".
QString powerActionLine(unsigned flags) {
    const unsigned action = flags & ~kExitForce;
    const QString name = action == kExitShutdown ? QStringLiteral("shutdown")
                         : action == kExitReboot ? QStringLiteral("restart")
                                                 : QStringLiteral("logoff");
    return QStringLiteral("power action: ") + name +
           ((flags & kExitForce) ? QStringLiteral(" (forced)") : QString());
}

void DryRunPowerControl::exitWindows(unsigned flags) {
    qCInfo(powerLog).noquote() << powerActionLine(flags);
}

// Subscribes by name to logind's PrepareForShutdown signal. The string-based SLOT must match the
// slot's signature exactly.
LogindPowerControl::LogindPowerControl(QDBusConnection bus, QString sessionId)
    : bus_(std::move(bus)), sessionId_(std::move(sessionId)) {
    bus_.connect(kLogind, kManagerPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                 SLOT(prepareForShutdown(bool)));
}

// Sends the call without waiting. The watcher is parented to this object, so a reply that never
// comes does not outlive it. `answered` gets the reply's arguments and `refused` gets the error
// text; either may be empty.
void LogindPowerControl::call(const QString& path, const QString& interface, const QString& method,
                              const QVariantList& arguments, Answered answered, Refused refused) {
    QDBusMessage message = QDBusMessage::createMethodCall(kLogind, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [method, answered = std::move(answered),
             refused = std::move(refused)](QDBusPendingCallWatcher* done) {
                // The watcher is deleted later because deleting it inside its own finished signal
                // would not be allowed.
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                // Every refusal is logged, whether or not a `refused` handler was given.
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    logLine(QStringLiteral("power action: logind refused %1: %2")
                                .arg(method, reply.errorMessage()));
                    if (refused)
                        refused(reply.errorMessage());
                    return;
                }
                if (answered)
                    answered(reply.arguments());
            });
}

void LogindPowerControl::callManager(const QString& method, const QVariantList& arguments,
                                     Answered answered) {
    // Manager questions pass no refusal handler, so their failures are only logged and never reach
    // actionFailed_.
    call(kManagerPath, kManager, method, arguments, std::move(answered), {});
}

void LogindPowerControl::callAction(const QString& path, const QString& interface,
                                    const QString& method, const QVariantList& arguments) {
    // Actions route their refusal to reportFailure, so the program hears why.
    call(path, interface, method, arguments, {},
         [this](const QString& reason) { reportFailure(reason); });
}

void LogindPowerControl::reportFailure(const QString& reason) {
    if (actionFailed_)
        actionFailed_(reason);
}

void LogindPowerControl::onActionFailed(std::function<void(const QString&)> actionFailed) {
    actionFailed_ = std::move(actionFailed);
}

// logind answers each action's question on its own: a restart may be allowed where a power-off
// is not.
void LogindPowerControl::enableShutdownPrivilege(unsigned flags) {
    // Flags 6 (reboot|force) ask CanReboot; shutdown and logoff both ask CanPowerOff.
    const QString question = (flags & ~kExitForce) == kExitReboot ? QStringLiteral("CanReboot")
                                                                  : QStringLiteral("CanPowerOff");
    callManager(question, {}, [question](const QList<QVariant>& answer) {
        const QString can = answer.value(0).toString();
        // Only answers other than "yes" or "challenge" are logged, including an empty one when the
        // reply has no value. The action itself is not stopped here.
        if (can != QStringLiteral("yes") && can != QStringLiteral("challenge"))
            logLine(QStringLiteral("power action: logind answers %1=%2").arg(question, can));
    });
}

// The force bit plays no part here. Each logind call takes only the interactive flag, passed as
// false.
void LogindPowerControl::exitWindows(unsigned flags) {
    const unsigned action = flags & ~kExitForce;
    // Not interactive: nobody may be at the computer when a timer fires.
    if (action == kExitShutdown)
        callAction(kManagerPath, kManager, QStringLiteral("PowerOff"), {false});
    else if (action == kExitReboot)
        callAction(kManagerPath, kManager, QStringLiteral("Reboot"), {false});
    else
        endOwnSession();
}

// The session of the environment first; "auto" is the caller's own session or, for a program
// started outside any session, the session of the user's display.
void LogindPowerControl::endOwnSession() {
    auto byLogindsChoice = [this] {
        endSessionNamed(QStringLiteral("auto"), [this] {
            reportFailure(QStringLiteral("logind finds no session to end"));
        });
    };
    // With no session id, logind's own choice is used at once. Otherwise the named session is
    // tried first, and its refusal falls back to "auto".
    if (sessionId_.isEmpty())
        byLogindsChoice();
    else
        endSessionNamed(sessionId_, byLogindsChoice);
}

// GetSession turns the name into a session object path, and Terminate is called on that object. A
// refused GetSession runs notFound instead of being reported, while a refused Terminate is
// reported through callAction.
void LogindPowerControl::endSessionNamed(const QString& name, std::function<void()> notFound) {
    call(
        kManagerPath, kManager, QStringLiteral("GetSession"), {name},
        [this](const QList<QVariant>& answer) {
            callAction(answer.value(0).value<QDBusObjectPath>().path(), kSession,
                       QStringLiteral("Terminate"));
        },
        [notFound = std::move(notFound)](const QString&) { notFound(); });
}

void LogindPowerControl::holdShutdown(bool hold) {
    // Recorded before anything else, so that an Inhibit answer arriving after the hold was
    // released is dropped.
    wantHold_ = hold;
    if (!hold) {
        inhibitor_ = QDBusUnixFileDescriptor(); // closing the descriptor ends the hold
        return;
    }
    if (inhibitor_.isValid())
        return;
    // The arguments are what is held, who holds it, why, and the mode. "delay" makes logind wait
    // for the descriptor to close, up to its own limit, instead of blocking the shutdown outright.
    callManager(QStringLiteral("Inhibit"),
                {QStringLiteral("shutdown"), QStringLiteral("Quillora"), QStringLiteral("正在录音"),
                 QStringLiteral("delay")},
                [this](const QList<QVariant>& answer) {
                    // The hold may have ended while logind answered.
                    if (wantHold_)
                        inhibitor_ = answer.value(0).value<QDBusUnixFileDescriptor>();
                });
}

void LogindPowerControl::onShutdownComing(std::function<void()> shutdownComing) {
    shutdownComing_ = std::move(shutdownComing);
}

// logind sends false when a shutdown is cancelled; only its start matters here.
void LogindPowerControl::prepareForShutdown(bool starting) {
    if (!starting)
        return;
    if (shutdownComing_)
        shutdownComing_();
    // Released after the program's handler has run, so the handler's work happens while the
    // shutdown still waits.
    holdShutdown(false);
}

} // namespace quillora
