// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/date_time_text.h"
#include "platform/mci/mci.h"
#include "platform/mci/recording_encoder.h"
#include "recording/core/recording_texts.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace quillora {

class Clock;
class CaptureControl;
class RecordingEncoder;
class RecordingSettingsModel;
class SettingsStore;
class UserAsker;
struct RecordingSettings;

enum class RecorderWindowKind { Main, Offline };

// Shared by the recorders of every window that carries one.
struct RecorderServices {
    CaptureControl& captureControl;
    RecordingSettings& settings;
    // The settings window's choices: the recorders return it to manual recording and keep its
    // times text up to date.
    RecordingSettingsModel& settingsModel;
    const SettingsStore& store;
    const Clock& clock;
    UserAsker& asker;
    DateTimeText dateTimeText;
    QString recordingsFolder; // where the save dialog opens
    QString spoolFolder;      // where recordings are kept while they are made
    // Makes the saved files in the formats other than WAV.
    RecordingEncoder& encoder;
    // The name of the station that plays, for the saved file's title; empty when not known.
    std::function<QString()> stationName = {};
};

// One window's recorder: its tool bar states, slider, statistics and device mode, the 200 ms
// monitor, programmed recording and saving. The windows only show these properties and pass
// their clicks on; what needs the user goes out through the asker and comes back later.
class RecorderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(DeviceMode deviceMode READ deviceMode NOTIFY deviceModeChanged)
    Q_PROPERTY(QString deviceWord READ deviceWord NOTIFY deviceWordChanged)
    Q_PROPERTY(QString captureNotice READ captureNotice NOTIFY captureNoticeChanged)
    Q_PROPERTY(QString statisticsText READ statisticsText NOTIFY statisticsTextChanged)
    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY recordEnabledChanged)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY stopEnabledChanged)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY playEnabledChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY saveEnabledChanged)
    Q_PROPERTY(bool recordingWaiting READ recordingWaiting NOTIFY recordingWaitingChanged)
    Q_PROPERTY(int sliderMaximum READ sliderMaximum NOTIFY sliderMaximumChanged)
    Q_PROPERTY(int sliderValue READ sliderValue WRITE setSliderValue NOTIFY sliderValueChanged)
    Q_PROPERTY(QString savingText READ savingText NOTIFY savingTextChanged)

public:
    RecorderModel(RecorderServices services, RecorderWindowKind kind, QObject* parent = nullptr);

    RecorderWindowKind kind() const { return kind_; }
    DeviceMode deviceMode() const { return deviceMode_; }
    // The device's own word for its mode, as it last answered.
    QString deviceWord() const { return deviceWord_; }
    // Told once per recording: the sound server dropped sound because the capture fell behind.
    // Empty when there is nothing to tell.
    QString captureNotice() const { return captureNotice_; }
    QString statisticsText() const { return statisticsText_; }
    bool recordEnabled() const { return recordEnabled_; }
    bool stopEnabled() const { return stopEnabled_; }
    // Play: the offline window's plays the recording; the main window's opens the schedule.
    bool playEnabled() const { return playEnabled_; }
    bool saveEnabled() const { return saveEnabled_; }
    // A stopped recording that was not saved (cancelled, failed, or not offered yet) waits.
    bool recordingWaiting() const { return recordingWaiting_; }
    int sliderMaximum() const { return sliderMaximum_; }
    int sliderValue() const { return sliderValue_; }
    // While a recording is encoded into its file: how far it got ("正在保存 42%"); else empty.
    QString savingText() const { return savingText_; }
    bool saving() const { return !savingText_.isEmpty(); }

    bool recording() const { return deviceMode_ == DeviceMode::Recording; }

    // pressedAt: when the user pressed the button, where the event said; the recording starts
    // (or ends) there rather than when the press is handled.
    void record(std::optional<PressTime> pressedAt = std::nullopt);
    void stop(std::optional<PressTime> pressedAt = std::nullopt);
    void play(); // the offline window's Play
    // Offers the save dialog for the recording that waits.
    void saveRecording();
    void reset();
    void openSettings();
    // One tick of the monitor; startMonitor() runs it every 200 ms while anything can change on
    // its own: a take under way, a playback, a programmed recording armed. At rest (the device
    // stopped, nothing armed) the monitor sleeps until an action or a changed setting wakes it,
    // so that an idle program does not wake five times a second for nothing.
    void tick();
    void startMonitor();
    bool monitorRunning() const { return monitor_.isActive(); }
    // The window of this recorder takes the user's place from previous's (the offline window
    // standing in for the main window, and the main window again when the connection is back):
    // a recording under way, waiting to be saved or being saved is this recorder's from now on,
    // and previous only shows the device's state, running no programmed step and saving nothing.
    void takeOver(RecorderModel& previous);

    // The computer is about to shut down: a recording under way ends and is saved under its
    // generated name in the recordings folder, without a question. True when one was saved;
    // a recording whose save failed waits as any stopped one does.
    bool saveBeforePowerAction();

    void setSliderValue(int value);

Q_SIGNALS:
    void deviceModeChanged(DeviceMode mode);
    void deviceWordChanged(const QString& word);
    void captureNoticeChanged(const QString& notice);
    void statisticsTextChanged(const QString& text);
    void recordEnabledChanged(bool enabled);
    void stopEnabledChanged(bool enabled);
    void playEnabledChanged(bool enabled);
    void saveEnabledChanged(bool enabled);
    void recordingWaitingChanged(bool waiting);
    void sliderMaximumChanged(int maximum);
    void sliderValueChanged(int value);
    void savingTextChanged(const QString& text);
    // Reset and Settings redraw the slider.
    void sliderRedrawn();
    // Settings has reset the recorder: the settings window is to be shown modally.
    void settingsWindowRequested();

private:
    bool offline() const { return kind_ == RecorderWindowKind::Offline; }
    void setRecordEnabled(bool enabled);
    void followRecordRequest(bool enabled);
    // Which tool-bar buttons a step makes usable or not; a button left out stays as it is.
    struct ButtonStates {
        std::optional<bool> record = std::nullopt;
        std::optional<bool> stop = std::nullopt;
        std::optional<bool> play = std::nullopt;
        std::optional<bool> save = std::nullopt;
    };
    void setButtons(const ButtonStates& states);
    // A state set on the offline window's buttons only; the main window's stay as they are.
    std::optional<bool> offlineOnly(bool enabled) const;
    void setStopEnabled(bool enabled);
    void setPlayEnabled(bool enabled);
    void setSaveEnabled(bool enabled);
    void setRecordingWaiting(bool waiting);
    void setSliderMaximum(int maximum);
    void setDevice(const QString& word);
    // Asks each question in turn; then runs only when every answer was Yes.
    void askAll(QStringList questions, std::function<void()> then);
    QStringList lossQuestions(const QString& whileRecording) const;
    void startRecordingNow(std::optional<PressTime> pressedAt);
    void resetNow();
    void openSettingsNow(bool keepTake);
    bool startNewCapture(std::optional<PressTime> pressedAt = std::nullopt);
    bool captureInterrupted() const;
    void endInterruptedCapture();
    QString interruptionText(int reason) const;
    void resetButtonsAndSlider();
    bool takeUnderWay() const { return captureRunning_ || recording(); }
    void takeWaits();
    void stopTakeForSettings();
    // The recorder that holds this one's take now: this one, or the one that took over.
    RecorderModel& holder();
    void offerSaveDialog();
    void savedAs(const std::optional<QString>& chosen);
    void saveWaitingRecording(const QString& path, std::function<void()> announce);
    void encodeStaged(const QString& path, SaveFormat format, std::function<void()> announce);
    void encodingEnded(const EncodingJob& job, int captureNumber, const QString& error,
                       const std::function<void()>& announce);
    void recordingSaved();
    void setSavingText(const QString& text);
    void announceAutomaticSave(const QString& path, const QString& shortNote, bool cutShort);
    void refreshDisplay();
    bool atRest() const;
    // Starts the monitor again after a rest, once startMonitor() has been called.
    void wake();
    void setCaptureNotice(const QString& notice);
    void noticeDroppedSound();
    void runDueProgrammedSteps();
    void programmedStart();
    void keepWaitingTakeForTheNextStart();
    // cutShort: why the recording ended before its stop time, when it did.
    void programmedStop(const QString& cutShort = QString());
    void saveAutomatically(const QString& shortNote, bool cutShort);
    void sayProgrammedEnd(const QString& shortNote, bool cutShort);

    RecorderServices services_;
    RecorderWindowKind kind_;
    QTimer monitor_;
    bool monitored_ = false;
    DeviceMode deviceMode_ = DeviceMode::Other;
    QString deviceWord_;
    QString captureNotice_;
    QString statisticsText_ = QStringLiteral("  ");
    bool recordEnabled_ = true;
    bool stopEnabled_ = false;
    bool playEnabled_ = false;
    bool saveEnabled_ = false;
    bool recordingWaiting_ = false;
    int sliderMaximum_ = 100;
    int sliderValue_ = 0;
    bool captureRunning_ = false; // started by this recorder and not stopped by it
    QString savingText_;
    // Counts the captures this recorder started: an encoding that ends after a newer capture
    // began leaves the newer one's waiting state alone.
    int captureNumber_ = 0;
    // The waiting recording's staged copy, kept after a failed encoding for the next try.
    QString stagedCapture_;
    QString recordedStation_; // what played when the capture began
    bool inCharge_ = true;
    QPointer<RecorderModel> successor_; // the recorder that took over from this one
};

} // namespace quillora
