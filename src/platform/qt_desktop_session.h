// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop_session.h"

namespace quillora {

// Follows the session manager's requests and the termination signals that end a session's
// processes (SIGTERM, SIGHUP, SIGINT).
class QtDesktopSession final : public DesktopSession {
public:
    // notificationArea answers whether the desktop shows one.
    explicit QtDesktopSession(std::function<bool()> notificationArea);
    ~QtDesktopSession() override;
    bool isEnding() const override;
    bool hasNotificationArea() const override;
    void onEnding(std::function<void()> handler) override;

private:
    void end();

    std::function<bool()> notificationArea_;
    bool ending_ = false;
    std::function<void()> handler_;
    class SignalWatch;
    SignalWatch* watch_;
};

} // namespace quillora
