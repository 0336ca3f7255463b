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
