#pragma once

namespace quillora {

// Tells whether the desktop session is ending (the user logs off or the computer shuts down):
// windows then close without asking.
class DesktopSession {
public:
    virtual ~DesktopSession() = default;
    virtual bool isEnding() const = 0;
};

// Follows the session manager's requests to the application.
class QtDesktopSession final : public DesktopSession {
public:
    QtDesktopSession();
    bool isEnding() const override;

private:
    bool ending_ = false;
};

} // namespace quillora
