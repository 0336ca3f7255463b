#pragma once

#include "platform/date_time_text.h"
#include "recording/core/recording_texts.h"

#include <QObject>
#include <QTimer>
#include <optional>

namespace quillora {

class Clock;
class Dialogs;
class Engine;
class SettingsStore;
struct RecordingSettings;

enum class RecorderWindowKind { Main, Offline };

// What the recorder does with the settings window: the monitor writes its times label, and the
// recorder selects its manual option and shows it.
class SettingsWindowAccess {
public:
    virtual ~SettingsWindowAccess() = default;
    // Selecting the manual option runs its behaviour when it was not selected already.
    virtual void selectRecordImmediate() = 0;
    virtual void hideTimesLabel() = 0;
    virtual QString timesLabel() = 0;
    virtual void setTimesLabel(const QString& text) = 0;
    virtual void showModal() = 0;
};

// Shared by the recorders of every window that carries one.
struct RecorderServices {
    Engine& engine;
    RecordingSettings& settings;
    const SettingsStore& store;
    const Clock& clock;
    Dialogs& dialogs;
    DateTimeText dateTimeText;
    QString recordingsFolder;    // where the save dialog opens
    QString automaticSaveFolder; // where programmed recordings are saved by their generated name
    QString spoolFolder;         // where recordings are kept while they are made
    SettingsWindowAccess& settingsWindow;
    // Set while a programmed start or stop runs, so that a tick from inside one of its message
    // boxes, on this window or another, does not run it a second time.
    bool& programmedStepBusy;
};

// One window's recorder: its tool bar states, slider, statistics and status texts, the 200 ms
// monitor, programmed recording and saving. The windows only show these properties and pass
// their clicks on.
class RecorderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString captionText READ captionText NOTIFY captionTextChanged)
    Q_PROPERTY(QString modeText READ modeText NOTIFY modeTextChanged)
    Q_PROPERTY(QString statisticsText READ statisticsText NOTIFY statisticsTextChanged)
    Q_PROPERTY(
        bool recordEnabled READ recordEnabled WRITE setRecordEnabled NOTIFY recordEnabledChanged)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY stopEnabledChanged)
    Q_PROPERTY(bool thirdEnabled READ thirdEnabled NOTIFY thirdEnabledChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY saveEnabledChanged)
    Q_PROPERTY(int sliderMaximum READ sliderMaximum NOTIFY sliderMaximumChanged)
    Q_PROPERTY(int sliderValue READ sliderValue WRITE setSliderValue NOTIFY sliderValueChanged)

public:
    RecorderModel(RecorderServices services, RecorderWindowKind kind, QObject* parent = nullptr);

    RecorderWindowKind kind() const { return kind_; }
    // Status panel 1 and 2: "录音机:" and the device's mode in Chinese.
    QString captionText() const { return captionText_; }
    QString modeText() const { return modeText_; }
    QString statisticsText() const { return statisticsText_; }
    bool recordEnabled() const { return recordEnabled_; }
    bool stopEnabled() const { return stopEnabled_; }
    // The third button: the offline window's Play; the main window's schedule button.
    bool thirdEnabled() const { return thirdEnabled_; }
    bool saveEnabled() const { return saveEnabled_; }
    int sliderMaximum() const { return sliderMaximum_; }
    int sliderValue() const { return sliderValue_; }

    // The recorder counts as recording while its mode reads "正在录音".
    bool recording() const { return modeText_ == kRecordingWord; }
    // A stopped recording waits to be saved with the Save button (offline window).
    bool unsavedRecording() const { return kind_ == RecorderWindowKind::Offline && saveEnabled_; }

    void record();
    void stop();
    void play(); // the offline window's Play
    void save(); // the offline window's Save
    void reset();
    void openSettings();
    // One tick of the monitor; startMonitor() runs it every 200 ms until the model goes.
    void tick();
    void startMonitor();

    // The computer is about to shut down: a recording under way ends and is saved under its
    // generated name in the recordings folder, without a question. True when one was saved.
    bool saveBeforePowerAction();

    void setRecordEnabled(bool enabled);
    void setSliderValue(int value);

Q_SIGNALS:
    void captionTextChanged(const QString& text);
    void modeTextChanged(const QString& text);
    void statisticsTextChanged(const QString& text);
    void recordEnabledChanged(bool enabled);
    void stopEnabledChanged(bool enabled);
    void thirdEnabledChanged(bool enabled);
    void saveEnabledChanged(bool enabled);
    void sliderMaximumChanged(int maximum);
    void sliderValueChanged(int value);
    // Reset and Settings redraw the slider.
    void sliderRedrawn();

private:
    bool offline() const { return kind_ == RecorderWindowKind::Offline; }
    void setButtons(std::optional<bool> record, std::optional<bool> stop, std::optional<bool> third,
                    std::optional<bool> save);
    void setStopEnabled(bool enabled);
    void setThirdEnabled(bool enabled);
    void setSaveEnabled(bool enabled);
    void setSliderMaximum(int maximum);
    void setText(QString& field, const QString& text,
                 void (RecorderModel::*changed)(const QString&));
    bool startNewCapture();
    bool captureInterrupted() const;
    void endInterruptedCapture();
    QString interruptionText(int reason) const;
    void resetButtonsAndSlider();
    void saveThroughDialog();
    void refreshDisplay();
    void runDueProgrammedSteps();
    void programmedStart();
    // cutShort: why the recording ended before its stop time, when it did.
    void programmedStop(const QString& cutShort = QString());

    RecorderServices services_;
    RecorderWindowKind kind_;
    QTimer monitor_;
    QString captionText_;
    QString modeText_;
    QString statisticsText_ = QStringLiteral("  ");
    bool recordEnabled_ = true;
    bool stopEnabled_ = false;
    bool thirdEnabled_ = false;
    bool saveEnabled_ = false;
    int sliderMaximum_ = 100;
    int sliderValue_ = 0;
    bool captureRunning_ = false; // started here and not stopped here
};

} // namespace quillora
