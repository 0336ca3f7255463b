// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace quillora {

// Tells whether the desktop session is ending (the user logs off or the computer shuts down):
// windows then close without asking.
class DesktopSession {
public:
    virtual ~DesktopSession() = default;
    virtual bool isEnding() const = 0;
    // Whether the desktop shows a notification area (system tray) for the program's icons.
    virtual bool hasNotificationArea() const = 0;
    // Called once when the session ends the program from outside.
    virtual void onEnding(std::function<void()> handler) = 0;
};

} // namespace quillora
