#pragma once

#include "platform/date_time_text.h"
#include "recording/recorder_controls.h"

#include <QObject>
#include <QSlider>
#include <QTimer>

namespace quillora {

class Clock;
class Dialogs;
class Engine;
class SettingsStore;
struct RecordingSettings;

// What the recorder does with the settings window: the monitor writes its times label, and the
// controller selects its manual option and shows it.
class SettingsWindowAccess {
public:
    virtual ~SettingsWindowAccess() = default;
    // Selecting the manual option runs its click behaviour when it was not selected already.
    virtual void selectRecordImmediate() = 0;
    virtual void hideTimesLabel() = 0;
    virtual QString timesLabel() = 0;
    virtual void setTimesLabel(const QString& text) = 0;
    virtual void showModal() = 0;
};

// Shared by the controllers of both recorder windows.
struct RecorderServices {
    Engine& engine;
    RecordingSettings& settings;
    const SettingsStore& store;
    const Clock& clock;
    Dialogs& dialogs;
    DateTimeText dateTimeText;
    QString recordingsFolder;
    SettingsWindowAccess& settingsWindow;
    // Set while a monitor tick runs, so that a tick started from inside a message box of another
    // tick does not run its steps a second time.
    bool& monitorBusy;
};

// The controls of one recorder window that the controller drives.
struct RecorderWidgets {
    RecorderWindowKind kind;
    RecorderButtons buttons;
    QSlider* Slider1;
    QLabel* StatisticsLabel;
    StatusPanels panels;
};

inline const QString kRecorderQuestionTitle = QStringLiteral("岚舟网络收音机");

// The recorder's tool bar, monitor and programmed recording: one class for the main window and
// the offline window, which differ where the kind says.
class RecorderController : public QObject {
public:
    RecorderController(RecorderServices services, RecorderWidgets widgets, QObject* parent);

    void cmdRecord_Click();
    void cmdStop_Click();
    void cmdPlay_Click(); // the offline window's Play
    void cmdSave_Click(); // the offline window's Save
    void cmdReset_Click();
    void cmdSettings_Click();
    void Timer2_Timer();

    QTimer* Timer2;

private:
    bool recording() const;
    bool offline() const { return widgets_.kind == RecorderWindowKind::Offline; }
    void startNewCapture();
    void resetButtonsAndSlider();
    void saveThroughDialog();
    void programmedStart();
    void programmedStop();

    RecorderServices services_;
    RecorderWidgets widgets_;
};

} // namespace quillora
