// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/program.h"

#include "app/core/display_choice.h"
#include "app/ui/main_window.h"
#include "platform/desktop_accessibility.h"
#include "platform/dialogs.h"
#include "platform/instance_hand_over.h"
#include "player/core/desktop_media_controls.h"
#include "player/ui/player_window.h"
#include "product/titles.h"
#include "station/core/browser_engine.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

namespace quillora {

namespace {

// On a Wayland session the program runs through XWayland: see forcedDisplayPlatform.
void chooseDisplayPlatform() {
    const QString platform = forcedDisplayPlatform(displayEnvironmentOfThisProcess());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toUtf8());
}

} // namespace

void prepareProgramEnvironment() {
    chooseDisplayPlatform();
    prepareBrowserEngine();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
    // Desktops match the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLORA_APP_ID));
}

namespace {

InstallationSettings checkedInstallation(const QString& folder, QStringList& refusals) {
    InstallationSettings settings = loadInstallationSettings(folder);
    refusals = refuseUnusableSettings(settings);
    return settings;
}

} // namespace

Program::Program(bool startOffline)
    : startOffline_(startOffline), folder_(ProgramFolder::ofRunningProgram()),
      installation_(checkedInstallation(folder_.filesFolder, installationRefusals_)),
      listenerStations_(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                            .filePath(kListenerStationsFileName)),
      siteServer_(folder_.siteFolder(), siteServices()),
      platform_(makeDesktopPlatform(installation_, startOffline)) {
    // The engine reads its switches when the first page is made, which the windows do.
    if (desktopWantsAccessibility(QDBusConnection::sessionBus()))
        offerPagesToAssistiveTechnology();
    // A long list is read while the windows are made.
    listenerStations_.loadInBackground();
    for (const QString& refusal : std::as_const(installationRefusals_))
        platform_.dialogs->message(refusal, kApplicationTitle, BoxIcon::Warning);
    const StationSiteChoice site = resolveStationSite(installation_, siteServer_);
    if (!site.refusal.isEmpty())
        platform_.dialogs->message(site.refusal, kApplicationTitle, BoxIcon::Warning);
    context_ = std::make_unique<ProgramContext>(platform_, folder_, installation_, site.site);
    context_->offlineByChoice = startOffline_;
    if (!siteServer_.address().isEmpty()) {
        context_->stationAvailability = builtinSiteAvailability();
        // A long list's names are indexed while the windows are made, not at the first question.
        context_->stationAvailability.prepareInBackground();
    }
    windows_ = std::make_unique<WindowRegistry>(*context_);
    // Media keys and the desktop's sound menu reach the player through the session bus.
    mediaControls_ = std::make_unique<DesktopMediaControls>(QDBusConnection::sessionBus(), [this] {
        QWidget& shown = windows_->isPlayerWindowLoaded()
                             ? static_cast<QWidget&>(windows_->playerWindow())
                             : windows_->mainWindow();
        shown.raise();
        shown.activateWindow();
    });
    mediaControls_->publish();
    windows_->setDesktopMediaControls(mediaControls_.get());
    // Only the exit steps end the program: the main window may be hidden while another window
    // stands in for it.
    QApplication::setQuitOnLastWindowClosed(false);
    // When the session ends, the program closes as if the user had closed it, without asking.
    platform_.session->onEnding([this] { windows_->endForSession(); });
}

Program::~Program() = default;

SiteServices Program::siteServices() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return SiteServices{
        &listenerStations_,
        DirectorySettings{
            installation_.stationDirectory, cache,
            QStringLiteral("Quillora/%1").arg(QCoreApplication::applicationVersion())}};
}

// The built-in site lists the listener's stations first, then its catalogue.
StationAvailability Program::builtinSiteAvailability() {
    const QList<StationEntry> catalogue = builtinCatalogue(folder_.siteFolder());
    StationAvailability availability([this] { return listenerStations_.stations(); },
                                     [this] { return listenerStations_.version(); }, catalogue);
    availability.setListenerStationNames([this] { return listenerStations_.stationNames(); });
    return availability;
}

void Program::start() {
    windows_->mainWindow();
    windows_->startPodcasts(!startOffline_);
    // Asked once the first window shows: a recording an earlier run could not save.
    QTimer::singleShot(0, &windows_->mainWindow(), [this] { windows_->offerLeftRecordings(); });
}

void Program::serveLaterStarts(InstanceHandOver& handOver) {
    if (!platform_.instance->anotherInstanceRunning())
        handOver.serve([this](const QStringList& wishes) { windows_->laterStart(wishes); });
}

void Program::carryOut(const CommandLine& line) {
    windows_->carryOut(line);
}

} // namespace quillora
