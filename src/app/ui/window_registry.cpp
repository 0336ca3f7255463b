// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/window_registry.h"

#include "app/core/command_line.h"
#include "app/core/program_context.h"
#include "app/core/shell_commands.h"
#include "app/ui/about_box.h"
#include "app/ui/main_window.h"
#include "app/ui/menus.h"
#include "app/ui/offline_window.h"
#include "player/core/desktop_media_controls.h"
#include "player/core/learning_model.h"
#include "player/core/player_model.h"
#include "player/ui/player_window.h"
#include "podcast/core/podcast_model.h"
#include "podcast/core/podcast_paths.h"
#include "podcast/ui/podcast_window.h"
#include "product/icon.h"
#include "recording/core/exit_sequence.h"
#include "recording/core/left_recordings.h"
#include "recording/core/recorder_startup.h"
#include "recording/ui/settings_window.h"
#include "schedule/core/schedule_file.h"
#include "schedule/ui/schedule_window.h"
#include "shutdown/ui/shutdown_window.h"
#include "station/core/desktop_shortcut.h"
#include "station/ui/station_page.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

namespace quillora {

// The members are built in their declaration order, so asker_ exists before settingsModel_, which
// takes it as its asker. settingsModel_ gets the recordings folder as it stands at construction.
// podcastAsker_ is a separate asker from asker_, with the application title on both of its
// arguments.
WindowRegistry::WindowRegistry(ProgramContext& context)
    : context_(context),
      asker_(*context.platform.dialogs, kRecorderQuestionTitle, kApplicationTitle),
      settingsModel_(
          RecordingSettingsServices{.captureControl = context.captureControl,
                                    .settings = context.recording,
                                    .clock = *context.platform.clock,
                                    .asker = asker_,
                                    .dateTimeText = context.dateTimeText,
                                    .recordingsFolder = context.folder.recordingsFolder()}),
      tray_(*context.platform.session),
      podcastAsker_(*context.platform.dialogs, kApplicationTitle, kApplicationTitle) {
    // The capture control's failures are told in the recorder's boxes, after the step that failed.
    context_.captureControl.reportThrough(&asker_);
    // The registry's own recorders are asked to save when the power control announces a shutdown;
    // the destructor clears this callback again.
    context_.platform.power->onShutdownComing([this] { saveRecordingBeforePowerAction(); });
    // Every window, the tray icons and the about box show the program's icon.
    loadProductResources();
    QApplication::setWindowIcon(QIcon(kIconResource));
}

// This undoes both hookups the constructor made, then deletes the windows still tracked. Windows
// that were already closed were deleted by WA_DeleteOnClose, so their QPointer entries are null,
// and deleting null does nothing.
WindowRegistry::~WindowRegistry() {
    // The power control outlives the windows: a shutdown announced later finds no recorder.
    context_.platform.power->onShutdownComing({});
    // The capture control outlives the boxes too: what it reports later goes to the log.
    context_.captureControl.reportThrough(nullptr);
    // Windows still open when the program ends go with it, last opened first.
    for (auto it = openingOrder_.rbegin(); it != openingOrder_.rend(); ++it)
        delete it->data();
}

// Every window the registry makes goes through here. WA_DeleteOnClose makes a close destroy the
// window, which nulls its slot so the next accessor call builds a new one. openingOrder_ only
// grows: the entries of closed windows stay in it as null pointers.
template <typename Window> Window& WindowRegistry::track(QPointer<Window>& slot, Window* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    slot = window;
    openingOrder_ << QPointer<QWidget>(window);
    return *window;
}

// A fresh bundle is built on each call, but all of them share the same capture control, settings
// model and asker. This means the main and offline recorders work on one device and one set of
// settings.
RecorderWindowServices WindowRegistry::recorderWindowServices() {
    // stationName reads playingStation_ when it is called, not when the bundle is built. A
    // recording therefore takes the station playing at that moment, or an empty name when none is
    // playing.
    RecorderServices recorder{.captureControl = context_.captureControl,
                              .settings = context_.recording,
                              .settingsModel = settingsModel_,
                              .store = *context_.platform.settings,
                              .clock = *context_.platform.clock,
                              .asker = asker_,
                              .dateTimeText = context_.dateTimeText,
                              .recordingsFolder = context_.folder.recordingsFolder(),
                              .spoolFolder = context_.platform.spoolFolder,
                              .encoder = *context_.platform.encoder,
                              .stationName = [this] { return playingStation_; }};
    return RecorderWindowServices{.recorder = recorder,
                                  .exit = exitServices(),
                                  .showSettingsModal = [this] { showSettingsWindowModal(); }};
}

// When a close is refused, closeRefused runs so that a minimised tray window can go back to the
// tray.
ProgramExitServices WindowRegistry::exitServices() {
    return programExitServices(*context_.platform.session, *context_.platform.dialogs,
                               context_.exit, [this] { closeRefused(); });
}

void WindowRegistry::initRecorder() {
    prepareRecorder(context_.recording, context_.captureControl, *context_.platform.settings,
                    *context_.platform.clock);
    // The settings model is refreshed after prepareRecorder, so it reads the recording state as
    // that step left it.
    settingsModel_.refresh();
}

// mainWindow() builds the main window if none exists. The recorder is handed over before the
// window is shown, and only when an offline window is still alive.
void WindowRegistry::handOverToMainWindow() {
    MainWindow& main = mainWindow();
    if (offline_)
        main.recorder().takeOver(offline_->recorder());
    showMainWindow();
}

// The main window is made lazily and only once while it lives. Its menus and recorder services
// come from the same builders that the offline and player windows use.
MainWindow& WindowRegistry::mainWindow() {
    if (main_)
        return *main_;
    const Shell& shell = *context_.platform.shell;
    const ProgramFolder& folder = context_.folder;
    MainWindowServices services{
        .recorderWindow = recorderWindowServices(),
        .probe = *context_.platform.probe,
        .skin = skin_,
        .tray = tray_,
        .site = context_.site,
        .recordingsFolder = folder.recordingsFolder(),
        .initRecorder = [this] { initRecorder(); },
        .createLauncher = [&shell,
                           &folder] { createDesktopShortcut(shell, folder, kMainShortcutName); },
        .showOfflineWindow = [this] { offlineWindow().show(); },
        .showScheduleWindow = [this] { showScheduleWindow(); },
        .scheduleRowCount = [this] { return scheduleWindow().rowCount(); },
        .menus = menuCommands(),
        .stationAvailability = context_.stationAvailability};
    // The signal hookups below use the window as their context object, so Qt drops them when this
    // window is destroyed.
    MainWindow& window = track(main_, new MainWindow(std::move(services)));
    followRecorderForShutdownHold(window.recorder());
    followStationForMediaControls(window);
    Shell& browserShell = *context_.platform.shell;
    QObject::connect(
        &window.stationPage(), &StationPage::openInBrowserRequested, &window,
        [&browserShell](const QUrl& url) { openWebPage(browserShell, url.toString()); });
    // The main window's exit closes every other window first and takes its skin off.
    window.setCloseOtherWindows([this, &window] {
        closeOtherWindows(&window);
        skin_.unskinWindow(&window);
    });
    return window;
}

// The offline window needs the main window to exist. twipsOf(mainWindow().width()) builds it first
// if needed, and the takeOver below needs it too.
OfflineWindow& WindowRegistry::offlineWindow() {
    if (offline_)
        return *offline_;
    const Shell& shell = *context_.platform.shell;
    const ProgramFolder& folder = context_.folder;
    // The menus are built before the services, so their lambdas reach every window through its
    // accessor and rebuild any window that has since been closed.
    const MenuCommands menus = menuCommands();
    OfflineWindowServices services{
        recorderWindowServices(),
        twipsOf(mainWindow().width()),
        [this] { initRecorder(); },
        [&shell, &folder] { createDesktopShortcut(shell, folder, kOfflineShortcutName); },
        *context_.platform.probe,
        [this] { handOverToMainWindow(); },
        [this]() -> StationPage& { return mainWindow().stationPage(); },
        context_.site.radioPage(),
        menus,
        context_.offlineByChoice ? kChosenOfflineMessage : kOfflineMessage,
        !context_.offlineByChoice};
    // The offline window is tracked before the takeOver. Its recorder is also followed for the
    // shutdown hold, just as the main window's recorder is.
    OfflineWindow& window = track(offline_, new OfflineWindow(std::move(services)));
    followRecorderForShutdownHold(window.recorder());
    // The offline window stands in for the main window: its recorder runs the programmed steps
    // and holds the recordings until the main window takes them back.
    window.recorder().takeOver(mainWindow().recorder());
    return window;
}

// The registry passes itself as the ListeningHost. This gives the schedule window access to the
// main window's frame and to listening.
ScheduleWindow& WindowRegistry::scheduleWindow() {
    if (!schedule_) {
        ScheduleWindowServices services{.clock = *context_.platform.clock,
                                        .dialogs = *context_.platform.dialogs,
                                        .host = *this,
                                        .skin = skin_,
                                        .settings = *context_.platform.settings,
                                        .dateTimeText = context_.dateTimeText,
                                        .scheduleFile = context_.folder.file(kScheduleFileName)};
        track(schedule_, new ScheduleWindow(std::move(services)));
        // Station lookups are wired only when the station availability knows the site. Otherwise
        // the schedule window gets no availability callbacks from here. The lambdas hold a
        // reference to a member of context_.
        if (context_.stationAvailability.knowsSite()) {
            const StationAvailability& stations = context_.stationAvailability;
            schedule_->setStationAvailability(
                [&stations](const QString& name) { return stations.unavailableReason(name); },
                [&stations] { return stations.listenerStationNames(); });
        }
    }
    return *schedule_;
}

bool WindowRegistry::isOfflineWindowLoaded() const {
    // Returns false both before the first load and after the window has been closed, since closing
    // deletes it.
    return !offline_.isNull();
}
bool WindowRegistry::isScheduleWindowLoaded() const {
    return !schedule_.isNull();
}

// settingsModel_ belongs to the registry, so what the settings window edits outlives the window. A
// reopened window is built on the same model.
SettingsWindow& WindowRegistry::settingsWindow() {
    if (!settings_)
        track(settings_, new SettingsWindow(settingsModel_));
    return *settings_;
}

// A new set of commands is built on each call. site and homePage are copied into the lambdas,
// while shell is held by reference. Save and Exit always act on the main window and create it if
// it is absent.
MenuCommands WindowRegistry::menuCommands() {
    Shell& shell = *context_.platform.shell;
    const StationSiteAddress site = context_.site;
    const QString homePage = context_.installation.makerHomePage;
    MenuCommands c;
    c.openRecordingFile = [this] { playerModel().chooseRecording(); };
    c.showPodcasts = [this] { showPodcastWindow(); };
    c.saveRecording = [this] { mainWindow().recorder().saveRecording(); };
    c.exit = [this] { mainWindow().close(); };
    c.showSchedule = [this] { showScheduleWindow(); };
    c.showSettings = [this] { showSettingsWindow(); };
    c.showShutdownTimer = [this] { showShutdownTimer(); };
    c.showHelp = [this, &shell] { showHelpFile(shell, context_.folder.filesFolder); };
    c.openLogFolder = [this, &shell] { openFolder(shell, context_.platform.logFolder); };
    c.openStationSite = [&shell, site] { openWebPage(shell, site.homePage()); };
    c.openTimetable = [&shell, site] { openWebPage(shell, site.timetablePage()); };
    c.openMakerHomePage = [&shell, homePage] { openWebPage(shell, homePage); };
    c.showAbout = [this] { showAboutBox(); };
    c.showTrayWindow = [this] { tray_.showSlotWindow(tray_.mainSlot); };
    // The main tray icon is removed first, and then the window that the tray currently holds is
    // closed, if there is one.
    c.exitFromTray = [this] {
        tray_.removeIcon(tray_.mainSlot);
        if (QWidget* window = tray_.trayWindow())
            window->close();
    };
    return c;
}

AboutBox& WindowRegistry::aboutBox() {
    if (!about_) {
        Shell& shell = *context_.platform.shell;
        track(about_, new AboutBox(AboutBoxServices{
                          .version = QCoreApplication::applicationVersion(),
                          .makerHomePage = context_.installation.makerHomePage,
                          .makerMailAddress = context_.installation.makerMailAddress,
                          .openUrl = [&shell](const QString& url) { openWebPage(shell, url); }}));
    }
    return *about_;
}

bool WindowRegistry::isAboutBoxLoaded() const {
    return !about_.isNull();
}

void WindowRegistry::showAboutBox() {
    AboutBox& box = aboutBox();
    box.show();
    box.raise();
    box.activateWindow();
}

// The modality belongs to this window object. Because closing deletes it, a later
// showSettingsWindow after a close gets a new window without the modality set here.
void WindowRegistry::showSettingsWindowModal() {
    SettingsWindow& window = settingsWindow();
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowRegistry::showSettingsWindow() {
    SettingsWindow& window = settingsWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

// The shutdown window runs its own tray slot, separate from the main slot. takeTraySlot fills that
// slot with the window and menu the shutdown window supplies.
ShutdownWindow& WindowRegistry::shutdownWindow() {
    if (shutdown_)
        return *shutdown_;
    Platform& platform = context_.platform;
    ShutdownWindowServices services{
        .clock = *platform.clock,
        .dialogs = *platform.dialogs,
        .power = *platform.power,
        .instance = *platform.instance,
        .process = *platform.process,
        .session = *platform.session,
        .dateTimeText = context_.dateTimeText,
        .takeTraySlot =
            [this](QWidget* window, QMenu* menu) {
                tray_.shutdownSlot.window = window;
                tray_.shutdownSlot.menu = menu;
            },
        .moveToTray =
            [this] {
                tray_.showIcon(tray_.shutdownSlot);
                tray_.hideIfMinimized(tray_.shutdownSlot);
            },
        .showFromTray = [this] { tray_.showSlotWindow(tray_.shutdownSlot); },
        .removeTrayIcon = [this] { tray_.removeIcon(tray_.shutdownSlot); },
        .beforePowerAction = [this] { saveRecordingBeforePowerAction(); }};
    return track(shutdown_, new ShutdownWindow(std::move(services)));
}

bool WindowRegistry::isShutdownWindowLoaded() const {
    return !shutdown_.isNull();
}

void WindowRegistry::showShutdownTimer() {
    ShutdownWindow& window = shutdownWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

// The main window's recorder is asked first and the offline one second. The loop stops at the
// first recorder that reports a save. static_cast on a null QPointer result stays null, so a
// missing window is simply skipped.
void WindowRegistry::saveRecordingBeforePowerAction() {
    // Both recorders drive the one capture device: the one in charge of its recording saves it.
    for (RecorderWindow* window : {static_cast<RecorderWindow*>(main_.data()),
                                   static_cast<RecorderWindow*>(offline_.data())})
        if (window && window->recorder().saveBeforePowerAction())
            return;
}

// Each device mode change on either recorder recomputes the hold over both recorders. The hold is
// released only when neither recorder is recording. The connection ends with the recorder object.
void WindowRegistry::followRecorderForShutdownHold(RecorderModel& recorder) {
    QObject::connect(&recorder, &RecorderModel::deviceModeChanged, &recorder,
                     [this] { context_.platform.power->holdShutdown(anyRecorderRecording()); });
}

// The player starts at the main window's size, and it takes over the main tray slot as its window.
// Building the services may create the main window and the player model.
PlayerWindow& WindowRegistry::playerWindow() {
    if (player_)
        return *player_;
    MainWindow& main = mainWindow();
    const Shell& shell = *context_.platform.shell;
    const ProgramFolder& folder = context_.folder;
    // The player's minimise-to-tray step mirrors the shutdown window's: it shows the main slot's
    // icon, then hides the window if it is minimised.
    const MenuCommands menus = menuCommands();
    PlayerWindowServices services{
        exitServices(),
        playerModel(),
        *context_.platform.mediaPlayer,
        main.size(),
        [this] { return anyRecorderRecording(); },
        [this] { mainWindow().stopListening(); },
        [this](QWidget* player) { tray_.mainSlot.window = player; },
        [&shell, &folder] { createDesktopShortcut(shell, folder, kOfflineShortcutName); },
        [this] {
            tray_.showIcon(tray_.mainSlot);
            tray_.hideIfMinimized(tray_.mainSlot);
        },
        [this] { mainWindow().centreOnScreen(); },
        [this] { showMainWindow(); },
        menus};
    return track(player_, new PlayerWindow(std::move(services)));
}

// The model is held by the registry and lives until the registry goes. Its analysis cache sits
// under the cache location, while dictation and shadowing sit under the app data location.
PlayerModel& WindowRegistry::playerModel() {
    if (playerModel_)
        return *playerModel_;
    playerModel_ = std::make_unique<PlayerModel>(PlayerModelServices{
        .player = *context_.platform.mediaPlayer,
        .voiceRecorder = *context_.platform.voiceRecorder,
        .settings = *context_.platform.settings,
        .asker = asker_,
        .recordingsFolder = context_.folder.recordingsFolder(),
        .analysisCacheFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                   .filePath(QStringLiteral("sentences")),
        .dictationFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                               .filePath(QStringLiteral("dictation")),
        .shadowingFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                               .filePath(QStringLiteral("shadowing"))});
    // Wherever the recording was chosen, the player window shows it.
    QObject::connect(playerModel_.get(), &PlayerModel::recordingOpened, playerModel_.get(),
                     [this] { playerWindow().showOpened(); });
    // The media controls are attached only when the model is first made. Controls set with
    // setDesktopMediaControls after this point do not get the player attached here.
    if (mediaControls_)
        mediaControls_->attachPlayer(*context_.platform.mediaPlayer, playerModel_->learning());
    return *playerModel_;
}

// The desktop's sound menu shows the station the page plays, and its Stop stops listening.
void WindowRegistry::followStationForMediaControls(MainWindow& window) {
    QObject::connect(
        &window, &MainWindow::stationPlaying, &window, [this, &window](const QString& name) {
            // Kept so that recorder services can name recordings after the station; it is cleared
            // again on stationStopped.
            playingStation_ = name;
            if (mediaControls_)
                mediaControls_->stationPlaying(name, [&window] { window.stopListening(); });
        });
    QObject::connect(&window, &MainWindow::stationStopped, &window, [this] {
        playingStation_.clear();
        if (mediaControls_)
            mediaControls_->stationStopped();
    });
}

bool WindowRegistry::isPlayerWindowLoaded() const {
    return !player_.isNull();
}

bool WindowRegistry::anyRecorderRecording() {
    return (main_ && main_->recorder().recording()) ||
           (offline_ && offline_->recorder().recording());
}

void WindowRegistry::playRecording(const QString& path) {
    playerModel().openAndPlay(path);
}

// The window is raised but, unlike the other show functions, not activated.
void WindowRegistry::showScheduleWindow() {
    ScheduleWindow& window = scheduleWindow();
    window.show();
    window.raise();
}

// The loop walks over a copy of the list, so a window that a close handler makes through track
// cannot change the list being walked. Null entries, which are windows already closed, are
// skipped.
void WindowRegistry::closeOtherWindows(QWidget* except) {
    const QList<QPointer<QWidget>> windows = openingOrder_;
    for (const QPointer<QWidget>& window : windows)
        if (window && window != except)
            window->close();
}

// A visible offline window wins. Otherwise the tray's main slot window is shown and used, and if
// the tray holds none, the main window is used and created if absent.
void WindowRegistry::bringToFront() {
    QWidget* window = offline_ && offline_->isVisible() ? offline_.data() : nullptr;
    if (!window) {
        tray_.showSlotWindow(tray_.mainSlot);
        window = tray_.trayWindow() ? tray_.trayWindow() : &mainWindow();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowRegistry::laterStart(const QStringList& wishes) {
    // The program is ending (its last boxes may still be open): no window comes back for it.
    if (context_.exit.running())
        return;
    bringToFront();
    offerLeftRecordings();
    // The program's own path is put in front so that readCommandLine gets a whole command line.
    // For example, wishes {"a.mp3"} become {program path, "a.mp3"}.
    carryOut(readCommandLine(QStringList{QCoreApplication::applicationFilePath()} + wishes));
}

void WindowRegistry::carryOut(const CommandLine& line) {
    // The subscription comes first, then the playback. With files {"a.mp3", "b.mp3"}, only a.mp3
    // is played.
    if (!line.subscribe.isEmpty())
        subscribeToPodcast(line.subscribe);
    // The player plays one file at a time: the first named.
    if (!line.files.isEmpty())
        playRecording(line.files.first());
}

// The model is made on first use, and its refresh mode is fixed by podcastsRefreshByThemselves_ at
// that moment. The store and episodes sit under app data; artwork sits under the cache.
PodcastModel& WindowRegistry::podcasts() {
    if (podcasts_)
        return *podcasts_;
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    SettingsStore& settings = *context_.platform.settings;
    PodcastServices services{
        .asker = podcastAsker_,
        .clock = *context_.platform.clock,
        .delays = podcastDelays_,
        .storePath = data.filePath(QStringLiteral("podcasts.json")),
        .podcastFolder = data.filePath(kPodcastFolderName),
        .artworkFolder = cache.filePath(QStringLiteral("podcast-artwork")),
        .directoryAddress = context_.installation.podcastDirectory,
        .userAgent =
            QStringLiteral("Quillora/%1").arg(QCoreApplication::applicationVersion()).toUtf8(),
        // The player opens the sound; it finds the transcript beside it by its name. Once it
        // takes a transcript named to it, the transcript goes with the sound here.
        .play = [this](const QString& sound, const QString&) { playRecording(sound); },
        .rememberedPosition =
            [&settings](const QString& file) { return PositionMemory(settings).positionOf(file); },
        .feedPolicy = {},
        .downloadPolicy = {},
        .feedsAtOnce = 4};
    // The agent is copied into both policies after the aggregate is built, because a designated
    // initializer cannot read its sibling member.
    services.feedPolicy.userAgent = services.userAgent;
    services.downloadPolicy.userAgent = services.userAgent;
    podcasts_ = std::make_unique<PodcastModel>(std::move(services));
    podcasts_->start(podcastsRefreshByThemselves_);
    return *podcasts_;
}

// The flag takes effect only when it is set before the model exists. Once the model has been made,
// this stores the flag and returns the model as it is.
void WindowRegistry::startPodcasts(bool refreshByThemselves) {
    podcastsRefreshByThemselves_ = refreshByThemselves;
    podcasts();
}

PodcastWindow& WindowRegistry::podcastWindow() {
    // The model outlives the window, so feeds and downloads go on after the window is closed.
    if (!podcastWindow_)
        track(podcastWindow_, new PodcastWindow(podcasts(), skin_));
    return *podcastWindow_;
}

bool WindowRegistry::isPodcastWindowLoaded() const {
    return !podcastWindow_.isNull();
}

void WindowRegistry::showPodcastWindow() {
    PodcastWindow& window = podcastWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowRegistry::subscribeToPodcast(const QString& feedUrl) {
    // The window is shown before the subscription is added, so the new feed appears in a window
    // that is already open.
    showPodcastWindow();
    podcasts().addSubscription(feedUrl);
}

namespace {

// A box without buttons that shows how far an encoding got while one runs.
void showSavingProgress(LeftRecordingsOffer& offer, QWidget* parent) {
    auto* progress = new QProgressDialog(parent);
    progress->setWindowTitle(kApplicationTitle);
    progress->setCancelButton(nullptr);
    // A range of 0 to 0 shows a busy indicator rather than a percentage.
    progress->setRange(0, 0);
    progress->setWindowModality(Qt::NonModal);
    // reset and hide keep the dialog out of sight until the offer reports some text.
    progress->reset();
    progress->hide();
    QObject::connect(&offer, &LeftRecordingsOffer::savingTextChanged, progress,
                     [progress](const QString& text) {
                         progress->setLabelText(text);
                         // Empty text hides the dialog between encodings; non-empty text shows it
                         // with that label.
                         progress->setVisible(!text.isEmpty());
                     });
    // The dialog is deleted once the offer finishes. Its parent, the main window, would also take
    // it with it.
    QObject::connect(&offer, &LeftRecordingsOffer::finished, progress, &QObject::deleteLater);
}

} // namespace

void WindowRegistry::offerLeftRecordings() {
    // A start handed over while the offer is open waits for it: each recording is asked once.
    if (leftRecordings_)
        return;
    // The asker outlives each offer: a box it was asked for last opens after the offer ended.
    if (!leftRecordingsAsker_)
        leftRecordingsAsker_ = std::make_unique<DeferredAsker>(
            *context_.platform.dialogs, kApplicationTitle, kApplicationTitle);
    // Each offer is built new; only the asker is kept between offers.
    leftRecordings_ = std::make_unique<LeftRecordingsOffer>(
        LeftRecordingsServices{.asker = *leftRecordingsAsker_,
                               .encoder = *context_.platform.encoder,
                               .session = *context_.platform.session,
                               .spoolFolder = context_.platform.spoolFolder,
                               .recordingsFolder = context_.folder.recordingsFolder()});
    showSavingProgress(*leftRecordings_, &mainWindow());
    // The connection context is the main window, so neither the reset nor the timer fires once
    // that window is gone.
    QObject::connect(leftRecordings_.get(), &LeftRecordingsOffer::finished, &mainWindow(), [this] {
        // Ended from the offer's own call: let it return before it goes.
        QTimer::singleShot(0, &mainWindow(), [this] { leftRecordings_.reset(); });
    });
    // start runs only after both connections are made, so a finished or savingTextChanged emitted
    // during start is not missed.
    leftRecordings_->start();
}

void WindowRegistry::endForSession() {
    // Reporting is switched to the log before the close starts, so failures during the close open
    // no box.
    context_.captureControl.reportToLogOnly();
    mainWindow().close();
}

void WindowRegistry::showMainWindow() {
    MainWindow& main = mainWindow();
    // Also a window minimised, or hidden in the notification area, comes back into view.
    if (main.isMinimized()) {
        tray_.removeIcon(tray_.mainSlot);
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
    }
    main.show();
}

// Like the other ListeningHost calls, this builds the main window if it does not exist yet.
QRect WindowRegistry::mainWindowFrame() {
    return mainWindow().frameGeometry();
}

int WindowRegistry::mainWindowClientWidth() {
    return mainWindow().width();
}

void WindowRegistry::startListening(const QString& station) {
    mainWindow().startListening(station);
}

void WindowRegistry::stopListening() {
    mainWindow().stopListening();
}

void WindowRegistry::closeRefused() {
    // Nothing is done unless the tray's window is minimised. In that case the main slot's icon is
    // shown again and the window is hidden.
    if (tray_.trayWindowMinimized()) {
        tray_.showIcon(tray_.mainSlot);
        tray_.hideIfMinimized(tray_.mainSlot);
    }
}

} // namespace quillora
