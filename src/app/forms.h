#pragma once

#include "app/tray.h"
#include "recording/recorder_controller.h"
#include "schedule/listening_host.h"
#include "skin/skinner.h"
#include "station/program_windows.h"

#include <QList>
#include <QPointer>

namespace quillora {

struct ProgramContext;
class AudioRecorder;
class FrmnoConnection;
class frmDingshishouting;
class frmSettings;

// The program's windows. Each is a single instance, made and loaded by the first code that
// touches it; closing a window destroys it and the next use makes it anew.
class Forms final : public ProgramWindows, public ListeningHost, public SettingsWindowAccess {
public:
    explicit Forms(ProgramContext& context);
    ~Forms() override;

    AudioRecorder& mainWindow();
    FrmnoConnection& offlineWindow();
    frmDingshishouting& scheduleWindow();
    frmSettings& settingsWindow();
    bool isOfflineWindowLoaded() const;
    bool isScheduleWindowLoaded() const;
    // What a recorder window's controller works with.
    RecorderServices recorderServices();

    void showScheduleWindow();
    // Closes every open window but one, in the order they were opened.
    void closeOtherWindows(QWidget* except);

    TrayModule& tray() { return tray_; }
    Skinner& skin() { return skin_; }

    double mainWindowWidth() override;
    void showMainWindow() override;
    StationPage* mainStationPage() override;
    void closeRefused() override;

    QRect mainWindowFrame() override;
    void startListening() override;
    void stopListening() override;

    void selectRecordImmediate() override;
    void hideTimesLabel() override;
    QString timesLabel() override;
    void setTimesLabel(const QString& text) override;
    void showModal() override;

private:
    template <typename Window> Window& track(QPointer<Window>& slot, Window* window);

    ProgramContext& context_;
    TrayModule tray_;
    Skinner skin_;
    QPointer<AudioRecorder> main_;
    QPointer<FrmnoConnection> offline_;
    QPointer<frmDingshishouting> schedule_;
    QPointer<frmSettings> settings_;
    bool monitorBusy_ = false;
    QList<QPointer<QWidget>> openingOrder_;
};

} // namespace quillora
