#include "app/ui/program.h"

#include "app/ui/main_window.h"
#include "platform/dialogs.h"
#include "product/titles.h"
#include "recording/core/left_recordings.h"
#include "station/core/browser_engine.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

namespace quillora {

void prepareProgramEnvironment() {
    prepareBrowserEngine();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
}

Program::Program()
    : folder_(ProgramFolder::ofRunningProgram()),
      installation_(loadInstallationSettings(folder_.filesFolder)),
      listenerStations_(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                            .filePath(kListenerStationsFileName)),
      siteServer_(folder_.siteFolder(), siteServices()),
      platform_(makeDesktopPlatform(installation_)) {
    listenerStations_.load();
    const StationSiteChoice site = resolveStationSite(installation_, siteServer_);
    if (!site.refusal.isEmpty())
        platform_.dialogs->message(site.refusal, kApplicationTitle, BoxIcon::Warning);
    context_ = std::make_unique<ProgramContext>(platform_, folder_, installation_, site.site);
    if (!siteServer_.address().isEmpty())
        context_->stationAvailability = builtinSiteAvailability();
    windows_ = std::make_unique<WindowRegistry>(*context_);
    // Only the exit steps end the program: the main window may be hidden while another window
    // stands in for it.
    QApplication::setQuitOnLastWindowClosed(false);
    // When the session ends, the program closes as if the user had closed it, without asking.
    platform_.session->onEnding([this] { windows_->mainWindow().close(); });
}

Program::~Program() = default;

SiteServices Program::siteServices() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return SiteServices{
        &listenerStations_,
        DirectorySettings{
            installation_.StationDirectory, cache,
            QStringLiteral("Quillora/%1").arg(QCoreApplication::applicationVersion())}};
}

// The built-in site lists the listener's stations first, then its catalogue.
StationAvailability Program::builtinSiteAvailability() {
    const QList<StationEntry> catalogue = builtinCatalogue(folder_.siteFolder());
    StationAvailability availability(
        [this, catalogue] { return listenerStations_.stations() + catalogue; });
    availability.setListenerStations([this] { return listenerStations_.stations(); });
    return availability;
}

void Program::start() {
    windows_->mainWindow();
    // Asked once the first window shows: a recording an earlier run could not save.
    QTimer::singleShot(0, &windows_->mainWindow(), [this] {
        offerLeftRecordings(*platform_.dialogs, platform_.spoolFolder, folder_.recordingsFolder());
    });
}

} // namespace quillora
