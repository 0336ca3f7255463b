#include "platform/power_control.h"

#include "platform/logging.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <unistd.h>

namespace quillora {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

void logLine(const QString& line) {
    qCWarning(powerLog).noquote() << line;
}

} // namespace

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

LogindPowerControl::LogindPowerControl(QDBusConnection bus) : bus_(std::move(bus)) {
    bus_.connect(kLogind, kManagerPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                 SLOT(prepareForShutdown(bool)));
}

void LogindPowerControl::callManager(const QString& method, const QVariantList& arguments,
                                     std::function<void(const QList<QVariant>&)> answered) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [method, answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    logLine(QStringLiteral("power action: logind refused %1: %2")
                                .arg(method, reply.errorMessage()));
                    return;
                }
                if (answered)
                    answered(reply.arguments());
            });
}

void LogindPowerControl::enableShutdownPrivilege() {
    callManager(QStringLiteral("CanPowerOff"), {}, [](const QList<QVariant>& answer) {
        const QString can = answer.value(0).toString();
        if (can != QStringLiteral("yes") && can != QStringLiteral("challenge"))
            logLine(QStringLiteral("power action: logind answers CanPowerOff=") + can);
    });
}

void LogindPowerControl::exitWindows(unsigned flags) {
    const unsigned action = flags & ~kExitForce;
    // Not interactive: nobody may be at the computer when a timer fires.
    if (action == kExitShutdown)
        callManager(QStringLiteral("PowerOff"), {false});
    else if (action == kExitReboot)
        callManager(QStringLiteral("Reboot"), {false});
    else
        endOwnSession();
}

void LogindPowerControl::endOwnSession() {
    callManager(QStringLiteral("GetSessionByPID"), {static_cast<quint32>(::getpid())},
                [this](const QList<QVariant>& answer) {
                    const QString path = answer.value(0).value<QDBusObjectPath>().path();
                    QDBusMessage terminate = QDBusMessage::createMethodCall(
                        kLogind, path, kSession, QStringLiteral("Terminate"));
                    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(terminate), this);
                    connect(watcher, &QDBusPendingCallWatcher::finished, this,
                            [](QDBusPendingCallWatcher* done) {
                                done->deleteLater();
                                if (done->isError())
                                    logLine(QStringLiteral("power action: logind refused "
                                                           "Terminate: ") +
                                            done->error().message());
                            });
                });
}

void LogindPowerControl::holdShutdown(bool hold) {
    wantHold_ = hold;
    if (!hold) {
        inhibitor_ = QDBusUnixFileDescriptor(); // closing the descriptor ends the hold
        return;
    }
    if (inhibitor_.isValid())
        return;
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

void LogindPowerControl::prepareForShutdown(bool starting) {
    if (!starting)
        return;
    if (shutdownComing_)
        shutdownComing_();
    holdShutdown(false);
}

} // namespace quillora
