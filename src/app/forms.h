#pragma once

#include "app/tray.h"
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

// The program's windows. Each is a single instance, made and loaded by the first code that
// touches it; closing a window destroys it and the next use makes it anew.
class Forms final : public ProgramWindows, public ListeningHost {
public:
    explicit Forms(ProgramContext& context);
    ~Forms() override;

    AudioRecorder& mainWindow();
    FrmnoConnection& offlineWindow();
    frmDingshishouting& scheduleWindow();
    bool isMainWindowLoaded() const;
    bool isOfflineWindowLoaded() const;
    bool isScheduleWindowLoaded() const;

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

private:
    template <typename Window> Window& track(QPointer<Window>& slot, Window* window);

    ProgramContext& context_;
    TrayModule tray_;
    Skinner skin_;
    QPointer<AudioRecorder> main_;
    QPointer<FrmnoConnection> offline_;
    QPointer<frmDingshishouting> schedule_;
    QList<QPointer<QWidget>> openingOrder_;
};

} // namespace quillora
