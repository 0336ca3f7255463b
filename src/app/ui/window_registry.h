// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/tray.h"
#include "podcast/core/delays.h"
#include "recording/core/left_recordings.h"
#include "recording/core/recorder_model.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "schedule/core/listening_host.h"
#include "skin/ui/skinner.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace quillora {

struct CommandLine;
struct ProgramContext;
struct ProgramExitServices;
struct RecorderWindowServices;
class AboutBox;
class MainWindow;
struct MenuCommands;
class OfflineWindow;
class DesktopMediaControls;
class PlayerModel;
class PlayerWindow;
class PodcastModel;
class PodcastWindow;
class ShutdownWindow;
class ScheduleWindow;
class SettingsWindow;

// The program's windows. Each is a single instance, made and loaded by the first code that
// touches it; closing a window destroys it and the next use makes it anew.
class WindowRegistry final : public ListeningHost {
public:
    explicit WindowRegistry(ProgramContext& context);
    ~WindowRegistry() override;

    MainWindow& mainWindow();
    OfflineWindow& offlineWindow();
    ScheduleWindow& scheduleWindow();
    SettingsWindow& settingsWindow();
    PlayerWindow& playerWindow();
    // The recording player, which outlives its window.
    PlayerModel& playerModel();
    ShutdownWindow& shutdownWindow();
    bool isShutdownWindowLoaded() const;
    bool isPlayerWindowLoaded() const;
    bool isOfflineWindowLoaded() const;
    bool isScheduleWindowLoaded() const;

    AboutBox& aboutBox();
    bool isAboutBoxLoaded() const;

    // Shows a window modeless: loaded first where it is not, brought to the front where it is.
    void showScheduleWindow();
    void showSettingsWindow();
    // Shown modally after the Settings button has reset a recorder.
    void showSettingsWindowModal();
    void showAboutBox();
    void showShutdownTimer();
    // Before a power action: a recording under way on either recorder window is saved.
    void saveRecordingBeforePowerAction();
    // Hands a recording to the player, which plays it in its window.
    void playRecording(const QString& path);

    // The podcasts, read and started on first use: refreshing and downloading by themselves,
    // unless startPodcasts said otherwise first (a metered connection).
    PodcastModel& podcasts();
    void startPodcasts(bool refreshByThemselves);
    PodcastWindow& podcastWindow();
    bool isPodcastWindowLoaded() const;
    void showPodcastWindow();
    // Shows the podcasts window, subscribing there to the feed.
    void subscribeToPodcast(const QString& feedUrl);
    // Closes every open window but one, in the order they were opened.
    void closeOtherWindows(QWidget* except);
    // The desktop's media controls, which drive the player window once it exists.
    void setDesktopMediaControls(DesktopMediaControls* controls) { mediaControls_ = controls; }
    // Another start of the program: the window the user works in (the offline window standing
    // in for the main window, or the window of MainTray) comes to the front, also from the
    // notification area.
    void bringToFront();
    // A later start of the program, handed over to this one: the window comes to the front,
    // recordings that copies which have ended since left unsaved are offered, as at a start, and
    // what the later start was asked to do (its wishes, command line arguments) is done here.
    void laterStart(const QStringList& wishes = {});
    // What a start's command line asks beyond the window: a feed to subscribe to, a file to play.
    void carryOut(const CommandLine& line);
    // Offers the recordings that runs which ended without cleaning up left behind.
    void offerLeftRecordings();
    // The session or a termination signal ends the program: it closes as if the user had closed
    // it, asks nothing, and no failure on the way waits for an answer.
    void endForSession();

    TrayModule& tray() { return tray_; }
    MenuCommands menuCommands();
    Skinner& skin() { return skin_; }

    // ListeningHost
    QRect mainWindowFrame() override;
    int mainWindowClientWidth() override;
    void showMainWindow() override;
    void startListening(const QString& station) override;
    void stopListening() override;

private:
    template <typename Window> Window& track(QPointer<Window>& slot, Window* window);
    RecorderWindowServices recorderWindowServices();
    ProgramExitServices exitServices();
    void initRecorder();
    // The offline window hands over to the main window, with its recording.
    void handOverToMainWindow();
    bool anyRecorderRecording();
    // While a recorder records, a shutdown started elsewhere waits for its file.
    void followRecorderForShutdownHold(RecorderModel& recorder);
    void followStationForMediaControls(MainWindow& window);
    // A close question answered No: a minimised tray window goes back to the tray.
    void closeRefused();

    ProgramContext& context_;
    DeferredAsker asker_;
    RecordingSettingsModel settingsModel_;
    TrayModule tray_;
    QPointer<AboutBox> about_;
    Skinner skin_;
    QPointer<MainWindow> main_;
    QPointer<OfflineWindow> offline_;
    QPointer<ScheduleWindow> schedule_;
    QPointer<SettingsWindow> settings_;
    std::unique_ptr<PlayerModel> playerModel_;
    QPointer<PlayerWindow> player_;
    DesktopMediaControls* mediaControls_ = nullptr;
    // The station the main window's page plays, empty when none: recordings take it as title.
    QString playingStation_;
    QPointer<ShutdownWindow> shutdown_;
    // Lives as long as the program: feeds refresh and episodes download with no window open.
    DeferredAsker podcastAsker_;
    TimerDelays podcastDelays_;
    std::unique_ptr<PodcastModel> podcasts_;
    bool podcastsRefreshByThemselves_ = true;
    QPointer<PodcastWindow> podcastWindow_;
    // While recordings of earlier runs are offered: its own asker and the offer.
    std::unique_ptr<DeferredAsker> leftRecordingsAsker_;
    std::unique_ptr<LeftRecordingsOffer> leftRecordings_;
    QList<QPointer<QWidget>> openingOrder_;
};

} // namespace quillora
