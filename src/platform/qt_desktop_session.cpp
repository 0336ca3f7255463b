// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_desktop_session.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quillora {

namespace {

// One socket pair for the whole process: the signal handler writes to end 1 and the event loop
// reads end 0. Both ends are -1 until the first SignalWatch makes it.
int signalPipe[2] = {-1, -1};

// The handler only writes, which may be done in a signal handler. A failed write is ignored, so a
// signal that comes while the buffer is full is lost.
void forwardSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

// Turns termination signals into an event of the event loop: the handler itself may only write
// to a pipe.
class QtDesktopSession::SignalWatch {
public:
    explicit SignalWatch(std::function<void()> onSignal) {
        // The pair is made once and kept; a later watch reuses it. If socketpair fails, no
        // notifier and no handlers are set, and the signals keep their default action.
        if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            return;
        notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, [onSignal] {
            char byte = 0;
            // One byte is taken per activation. Its value, the signal number, is not looked at:
            // any of the three signals leads to onSignal.
            [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
            onSignal();
        });
        struct sigaction action {};
        action.sa_handler = forwardSignal;
        sigemptyset(&action.sa_mask);
        // System calls interrupted by one of these signals resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (int number : {SIGTERM, SIGHUP, SIGINT})
            sigaction(number, &action, nullptr);
    }
    // The default actions come back, so a signal after this ends the process. The socket pair
    // stays open for a later watch.
    ~SignalWatch() {
        for (int number : {SIGTERM, SIGHUP, SIGINT})
            std::signal(number, SIG_DFL);
        delete notifier_;
    }

private:
    QSocketNotifier* notifier_ = nullptr;
};

QtDesktopSession::QtDesktopSession(std::function<bool()> notificationArea)
    : notificationArea_(std::move(notificationArea)), watch_(new SignalWatch([this] { end(); })) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                         [this](QSessionManager&) { end(); });
}

QtDesktopSession::~QtDesktopSession() {
    delete watch_;
}

bool QtDesktopSession::hasNotificationArea() const {
    return notificationArea_ && notificationArea_();
}

// True while the session manager saves, even before any end() has run.
bool QtDesktopSession::isEnding() const {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (app->isSavingSession())
            return true;
    return ending_;
}

void QtDesktopSession::onEnding(std::function<void()> handler) {
    handler_ = std::move(handler);
}

// ending_ is set before the handler runs, so a second signal or request, or a call from within the
// handler, does nothing. A handler given after end() is never called.
void QtDesktopSession::end() {
    if (ending_)
        return;
    ending_ = true;
    if (handler_)
        handler_();
}

} // namespace quillora
