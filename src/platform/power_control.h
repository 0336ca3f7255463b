// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <functional>

namespace quillora {

// The platform's exit-windows flags.
constexpr unsigned kExitLogOff = 0;
constexpr unsigned kExitShutdown = 1;
constexpr unsigned kExitReboot = 2;
constexpr unsigned kExitForce = 4;

// Asks the system to shut down, restart or end the user's session. A refusal or failure of an
// action is handed to the program (and written to standard error).
class PowerControl {
public:
    virtual ~PowerControl() = default;
    // Whether shutting down and restarting take the privilege step first.
    virtual bool privilegeStepApplies() = 0;
    // The privilege step: makes sure the system would let this user take the action the flags
    // name (shut down or restart).
    virtual void enableShutdownPrivilege(unsigned flags) = 0;
    // Starts the action the flags name and returns at once.
    virtual void exitWindows(unsigned flags) = 0;
    // While held, a shutdown started elsewhere waits for the program (as long as the system
    // allows); shutdownComing runs when such a shutdown begins, and the hold ends after it.
    virtual void holdShutdown(bool hold) = 0;
    virtual void onShutdownComing(std::function<void()> shutdownComing) = 0;
    // actionFailed runs with the system's reason when an action exitWindows started is refused
    // or fails; an empty function stops the reports.
    virtual void onActionFailed(std::function<void(const QString& reason)> actionFailed) = 0;
};

// On systemd-logind over D-Bus, with asynchronous calls only: the user-interface thread never
// waits for the system. The session a log-off ends is the one sessionId names (the
// environment's XDG_SESSION_ID), or else the one logind picks for this user: desktops such as
// GNOME start programs outside the login session, where logind finds no session by process.
class LogindPowerControl final : public QObject, public PowerControl {
    Q_OBJECT
public:
    LogindPowerControl(QDBusConnection bus, QString sessionId);

    bool privilegeStepApplies() override { return true; }
    void enableShutdownPrivilege(unsigned flags) override;
    void exitWindows(unsigned flags) override;
    void holdShutdown(bool hold) override;
    void onShutdownComing(std::function<void()> shutdownComing) override;
    void onActionFailed(std::function<void(const QString&)> actionFailed) override;

private Q_SLOTS:
    void prepareForShutdown(bool starting);

private:
    using Answered = std::function<void(const QList<QVariant>&)>;
    using Refused = std::function<void(const QString& reason)>;
    void call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, Answered answered, Refused refused);
    void callManager(const QString& method, const QVariantList& arguments, Answered answered = {});
    // An action: its refusal is reported.
    void callAction(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments = {});
    void endOwnSession();
    void endSessionNamed(const QString& name, std::function<void()> notFound);
    void reportFailure(const QString& reason);

    QDBusConnection bus_;
    QString sessionId_;
    std::function<void(const QString&)> actionFailed_;
    QDBusUnixFileDescriptor inhibitor_;
    bool wantHold_ = false;
    std::function<void()> shutdownComing_;
};

// Only says what it would do, one line in the power log ("quillora.power", on standard error):
// for trials of the program.
class DryRunPowerControl final : public PowerControl {
public:
    bool privilegeStepApplies() override { return false; }
    void enableShutdownPrivilege(unsigned) override {}
    void exitWindows(unsigned flags) override;
    void holdShutdown(bool) override {}
    void onShutdownComing(std::function<void()>) override {}
    void onActionFailed(std::function<void(const QString&)>) override {}
};

// "power action: shutdown (forced)": the line that names an action.
QString powerActionLine(unsigned flags);

} // namespace quillora
