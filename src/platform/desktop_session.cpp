/*
 * Tells whether the desktop session is ending from two signs: a flag set once the application
 * receives commitDataRequest, and the application's isSavingSession, which is asked on every call.
 */
#include "platform/desktop_session.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace quillora {

QtDesktopSession::QtDesktopSession() {
    // Without a QGuiApplication nothing is connected, and the flag stays false.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                         [this](QSessionManager&) { ending_ = true; });
}

bool QtDesktopSession::isEnding() const {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (app->isSavingSession())
            return true;
    return ending_;
}

} // namespace quillora
