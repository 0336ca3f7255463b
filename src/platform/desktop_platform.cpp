#include "platform/installation.h"
#include "platform/platform.h"
#include "platform/qt_dialogs.h"

namespace quillora {

Platform makeDesktopPlatform(const InstallationSettings& installation) {
    Platform platform;
    platform.clock = std::make_unique<SystemClock>();
    platform.settings = std::make_unique<QtSettingsStore>();
    platform.probe = std::make_unique<TcpConnectionProbe>(QUrl(installation.ProbeUrl));
    platform.shell = std::make_unique<DesktopShell>();
    platform.dialogs = std::make_unique<QtDialogs>();
    platform.process = std::make_unique<QtProcessControl>();
    platform.session = std::make_unique<QtDesktopSession>();
    return platform;
}

} // namespace quillora
