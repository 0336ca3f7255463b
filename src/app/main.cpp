#include "app/audio_recorder.h"
#include "app/forms.h"
#include "app/program_context.h"
#include "station/browser_engine.h"
#include "station/site_server.h"

#include <QApplication>
#include <QDir>

using namespace quillora;

int main(int argc, char* argv[]) {
    prepareBrowserEngine();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORA_VERSION));
    // Only the exit steps end the program: the main window may be hidden while another stands in.
    QApplication::setQuitOnLastWindowClosed(false);

    const ProgramFolder folder = ProgramFolder::ofRunningProgram();
    const InstallationSettings installation = loadInstallationSettings(folder.executableFolder);
    StationSiteServer siteServer(QDir(folder.executableFolder).filePath(QStringLiteral("site")));
    const StationSiteAddress site = resolveStationSite(installation, siteServer);
    Platform platform = makeDesktopPlatform(installation);
    ProgramContext context(platform, folder, installation, site);
    Forms forms(context);
    // When the session ends, the program closes as if the user had closed it, without asking.
    platform.session->onEnding([&forms] { forms.mainWindow().close(); });
    forms.mainWindow();
    return QApplication::exec();
}
