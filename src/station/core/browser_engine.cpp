#include "station/core/browser_engine.h"

#include "platform/installation.h"
#include "station/core/site_server.h"

#include <QCoreApplication>
#include <unistd.h>

namespace quillora {

void prepareBrowserEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The page's player must not wait for a gesture: stations start from the schedule as well.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--autoplay-policy"))
        flags += " --autoplay-policy=no-user-gesture-required";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

StationSiteAddress resolveStationSite(const InstallationSettings& installation,
                                      StationSiteServer& builtinServer) {
    if (installation.StationSite.compare(kBuiltinSite, Qt::CaseInsensitive) != 0)
        return stationSiteFrom(installation.StationSite);
    builtinServer.start();
    return stationSiteFrom(builtinServer.address());
}

} // namespace quillora
