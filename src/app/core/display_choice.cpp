// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/display_choice.h"

namespace quillora {

QString forcedDisplayPlatform(const DisplayEnvironment& environment) {
    if (!environment.qpaPlatform.isEmpty() || environment.x11Display.isEmpty())
        return {};
    const bool wayland = environment.sessionType == QStringLiteral("wayland") ||
                         !environment.waylandDisplay.isEmpty();
    return wayland ? QStringLiteral("xcb") : QString();
}

} // namespace quillora
