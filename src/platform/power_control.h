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

// Asks the system to shut down, restart or end the user's session. A refusal is not reported to
// the user; it is written to the program's log (standard error).
class PowerControl {
public:
    virtual ~PowerControl() = default;
    // Whether shutting down and restarting take the privilege step first.
    virtual bool privilegeStepApplies() = 0;
    // The privilege step: makes sure the system would let this user shut down or restart.
    virtual void enableShutdownPrivilege() = 0;
    // Starts the action the flags name and returns at once.
    virtual void exitWindows(unsigned flags) = 0;
    // While held, a shutdown started elsewhere waits for the program (as long as the system
    // allows); shutdownComing runs when such a shutdown begins, and the hold ends after it.
    virtual void holdShutdown(bool hold) = 0;
    virtual void onShutdownComing(std::function<void()> shutdownComing) = 0;
};

// On systemd-logind over D-Bus, with asynchronous calls only: the user-interface thread never
// waits for the system.
class LogindPowerControl final : public QObject, public PowerControl {
    Q_OBJECT
public:
    explicit LogindPowerControl(QDBusConnection bus = QDBusConnection::systemBus());

    bool privilegeStepApplies() override { return true; }
    void enableShutdownPrivilege() override;
    void exitWindows(unsigned flags) override;
    void holdShutdown(bool hold) override;
    void onShutdownComing(std::function<void()> shutdownComing) override;

private Q_SLOTS:
    void prepareForShutdown(bool starting);

private:
    void callManager(const QString& method, const QVariantList& arguments,
                     std::function<void(const QList<QVariant>&)> answered = {});
    void endOwnSession();

    QDBusConnection bus_;
    QDBusUnixFileDescriptor inhibitor_;
    bool wantHold_ = false;
    std::function<void()> shutdownComing_;
};

// Only says what it would do, one line in the power log ("quillora.power", on standard error):
// for trials of the program.
class DryRunPowerControl final : public PowerControl {
public:
    bool privilegeStepApplies() override { return false; }
    void enableShutdownPrivilege() override {}
    void exitWindows(unsigned flags) override;
    void holdShutdown(bool) override {}
    void onShutdownComing(std::function<void()>) override {}
};

// "power action: shutdown (forced)": the line that names an action.
QString powerActionLine(unsigned flags);

} // namespace quillora
