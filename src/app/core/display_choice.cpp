// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/display_choice.h"

namespace quillora {

// An explicit platform choice always stands, and without DISPLAY there is no X server to switch
// to, so both cases leave the choice to Qt.
QString forcedDisplayPlatform(const DisplayEnvironment& environment) {
    if (!environment.qpaPlatform.isEmpty() || environment.x11Display.isEmpty())
        return {};
    // Either the session type or a set WAYLAND_DISPLAY counts as Wayland. With DISPLAY set and
    // neither present, the result is empty.
    const bool wayland = environment.sessionType == QStringLiteral("wayland") ||
                         !environment.waylandDisplay.isEmpty();
    return wayland ? QStringLiteral("xcb") : QString();
}

QString missingDisplayProblem(const DisplayEnvironment& environment) {
    // "-platform xcb:option" and "wayland-egl" name the platform before any option.
    const QString platform = environment.qpaPlatform.section(QLatin1Char(':'), 0, 0).trimmed();
    const bool x11 = platform == QStringLiteral("xcb");
    const bool wayland = platform.startsWith(QStringLiteral("wayland"));
    // A named platform other than xcb or wayland* (offscreen, for example) needs no display
    // address, so no problem is reported.
    if (!platform.isEmpty() && !x11 && !wayland)
        return {};
    const bool x11Reachable = !environment.x11Display.isEmpty();
    const bool waylandReachable = !environment.waylandDisplay.isEmpty();
    // With no platform named, either address is enough. Example: QT_QPA_PLATFORM "wayland-egl"
    // with only DISPLAY set gives not reachable, so the message is returned.
    const bool reachable = x11       ? x11Reachable
                           : wayland ? waylandReachable
                                     : x11Reachable || waylandReachable;
    if (reachable)
        return {};
    return QStringLiteral("需要图形桌面（DISPLAY 或 WAYLAND_DISPLAY 未设置）");
}

DisplayEnvironment displayEnvironmentOfThisProcess(const QStringList& arguments) {
    DisplayEnvironment environment{
        qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_SESSION_TYPE"),
        qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY")};
    // The bound index + 1 < size ignores a trailing "-platform" that has no name; when the option
    // appears more than once, the last one wins.
    for (qsizetype index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == QStringLiteral("-platform") ||
            arguments[index] == QStringLiteral("--platform"))
            environment.qpaPlatform = arguments[index + 1];
    }
    return environment;
}

} // namespace quillora
