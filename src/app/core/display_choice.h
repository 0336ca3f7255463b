// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// What the environment says of the desktop's display.
struct DisplayEnvironment {
    QString qpaPlatform;    // QT_QPA_PLATFORM: the user's own choice
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString x11Display;     // DISPLAY: set where XWayland (or X11) serves the session
};

// The Qt platform plug-in the program asks for, or empty to leave Qt's choice. The program's
// windows place themselves (centred on the screen, beside the main window), which a Wayland
// client cannot do: on a Wayland session with XWayland it runs as an X11 client, unless the
// user chose a platform.
QString forcedDisplayPlatform(const DisplayEnvironment& environment);

// Why the program cannot show a window here, or empty when it can: the desktop platforms need
// their display's address; platforms that need none (offscreen, vnc, ...) are the user's choice.
QString missingDisplayProblem(const DisplayEnvironment& environment);

// The display environment this process was started with; Qt's "-platform NAME" among the
// arguments stands above QT_QPA_PLATFORM, as it does for Qt.
DisplayEnvironment displayEnvironmentOfThisProcess(const QStringList& arguments = {});

} // namespace quillora
