// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/browser_engine.h"

#include "platform/installation.h"
#include "station/core/site_server.h"

#include <QCoreApplication>
#include <QUrl>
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
    // The engine's own texts (the player's controls, error pages) in Chinese, on any desktop.
    if (!flags.contains("--lang"))
        flags += QByteArray(" --lang=") + kPageLanguage;
    // The program itself tells the desktop's sound menu which station plays and stops it from
    // there; the engine's own media-key service would add a second entry for the same sound
    // whose controls pass the program by.
    if (!flags.contains("--disable-features"))
        flags += " --disable-features=HardwareMediaKeyHandling";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void offerPagesToAssistiveTechnology() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-renderer-accessibility"))
        flags += " --force-renderer-accessibility";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

std::optional<QString> stationSiteRefusal(const QString& setting) {
    if (setting.trimmed().compare(kBuiltinSite, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (isWebPageAddress(setting))
        return std::nullopt;
    return QStringLiteral(
               "电台网站地址“%1”无效：只能是 http 或 https 网址。将使用程序自带的电台网站。")
        .arg(setting.trimmed());
}

StationSiteChoice resolveStationSite(const InstallationSettings& installation,
                                     StationSiteServer& builtinServer) {
    StationSiteChoice choice;
    if (const auto refusal = stationSiteRefusal(installation.stationSite)) {
        choice.refusal = *refusal;
    } else if (installation.stationSite.trimmed().compare(kBuiltinSite, Qt::CaseInsensitive) != 0) {
        choice.site = stationSiteFrom(installation.stationSite);
        return choice;
    }
    builtinServer.start();
    choice.site = stationSiteFrom(builtinServer.address());
    choice.site.apiToken = builtinServer.token();
    return choice;
}

} // namespace quillora
