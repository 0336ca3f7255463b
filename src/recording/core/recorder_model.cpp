// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/recorder_model.h"

#include "platform/clock.h"
#include "platform/mci/mci.h"
#include "recording/core/capture_control.h"
#include "recording/core/left_recordings.h"
#include "recording/core/recorder_startup.h"
#include "recording/core/recording_names.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/save_formats.h"
#include "recording/core/settings_store_io.h"
#include "recording/core/user_asker.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <utility>

namespace quillora {

namespace {

// Now in whole seconds: programmed times are due once the clock is strictly past them.
QDateTime wholeSeconds(const QDateTime& now) {
    return now.addMSecs(-now.time().msec());
}

const QString kUnsavedLossQuestion =
    QStringLiteral("你刚才的录音还没有保存，继续将导致数据丢失！继续吗？");

} // namespace

RecorderModel::RecorderModel(RecorderServices services, RecorderWindowKind kind, QObject* parent)
    : QObject(parent), services_(std::move(services)), kind_(kind) {
    monitor_.setInterval(200);
    connect(&monitor_, &QTimer::timeout, this, &RecorderModel::tick);
    // The settings window's recording choice acts on the main window's Record button only.
    if (kind_ == RecorderWindowKind::Main)
        connect(&services_.settingsModel, &RecordingSettingsModel::recordButtonRequested, this,
                &RecorderModel::followRecordRequest);
    // A programmed recording armed or its times changed: the monitor watches the clock again,
    // and the display shows the new times.
    RecordingSettingsModel* settingsModel = &services_.settingsModel;
    connect(settingsModel, &RecordingSettingsModel::recordImmediateChanged, this,
            &RecorderModel::wake);
    connect(settingsModel, &RecordingSettingsModel::automaticSaveChanged, this,
            &RecorderModel::wake);
    connect(settingsModel, &RecordingSettingsModel::timesTextChanged, this, &RecorderModel::wake);
}

void RecorderModel::startMonitor() {
    monitored_ = true;
    monitor_.start();
}

void RecorderModel::wake() {
    if (monitored_ && !monitor_.isActive())
        monitor_.start();
}

bool RecorderModel::atRest() const {
    const RecordingSettings& s = services_.settings;
    const bool armed = !s.recordImmediate && !s.programmedDone;
    return !captureRunning_ && !armed && deviceMode_ != DeviceMode::Recording &&
           deviceMode_ != DeviceMode::PlayingBack;
}

void RecorderModel::setRecordEnabled(bool enabled) {
    if (recordEnabled_ != enabled)
        Q_EMIT recordEnabledChanged(recordEnabled_ = enabled);
}

void RecorderModel::followRecordRequest(bool enabled) {
    // A recording under way keeps Record disabled: pressing it would start over and lose it.
    if (enabled && (captureRunning_ || recording()))
        return;
    setRecordEnabled(enabled);
}

void RecorderModel::setStopEnabled(bool enabled) {
    if (stopEnabled_ != enabled)
        Q_EMIT stopEnabledChanged(stopEnabled_ = enabled);
}

void RecorderModel::setPlayEnabled(bool enabled) {
    if (playEnabled_ != enabled)
        Q_EMIT playEnabledChanged(playEnabled_ = enabled);
}

void RecorderModel::setSaveEnabled(bool enabled) {
    if (saveEnabled_ != enabled)
        Q_EMIT saveEnabledChanged(saveEnabled_ = enabled);
}

void RecorderModel::setRecordingWaiting(bool waiting) {
    if (recordingWaiting_ != waiting)
        Q_EMIT recordingWaitingChanged(recordingWaiting_ = waiting);
    // The offline window's Save saves the recording that waits, and nothing else.
    if (offline())
        setSaveEnabled(waiting);
}

void RecorderModel::setSliderMaximum(int maximum) {
    if (sliderMaximum_ == maximum)
        return;
    Q_EMIT sliderMaximumChanged(sliderMaximum_ = maximum);
    if (sliderValue_ > maximum)
        setSliderValue(maximum);
}

void RecorderModel::setSliderValue(int value) {
    value = std::clamp(value, 0, sliderMaximum_);
    if (sliderValue_ != value)
        Q_EMIT sliderValueChanged(sliderValue_ = value);
}

void RecorderModel::setDevice(const QString& word) {
    if (deviceWord_ != word)
        Q_EMIT deviceWordChanged(deviceWord_ = word);
    const DeviceMode mode = deviceModeOf(word);
    if (deviceMode_ != mode)
        Q_EMIT deviceModeChanged(deviceMode_ = mode);
}

void RecorderModel::setButtons(const ButtonStates& states) {
    if (states.record)
        setRecordEnabled(*states.record);
    if (states.stop)
        setStopEnabled(*states.stop);
    if (states.play)
        setPlayEnabled(*states.play);
    if (states.save)
        setSaveEnabled(*states.save);
}

std::optional<bool> RecorderModel::offlineOnly(bool enabled) const {
    return offline() ? std::optional(enabled) : std::nullopt;
}

void RecorderModel::askAll(QStringList questions, std::function<void()> then) {
    if (questions.isEmpty()) {
        then();
        return;
    }
    const QString first = questions.takeFirst();
    QPointer<RecorderModel> self(this);
    services_.asker.ask(first, [self, questions, then = std::move(then)]() mutable {
        // A window that handed its recording over meanwhile does nothing more with it.
        if (self && self->inCharge_)
            self->askAll(std::move(questions), std::move(then));
    });
}

QStringList RecorderModel::lossQuestions(const QString& whileRecording) const {
    QStringList questions;
    if (recording() && !whileRecording.isEmpty())
        questions << whileRecording;
    if (recordingWaiting_)
        questions << kUnsavedLossQuestion;
    return questions;
}

bool RecorderModel::startNewCapture(std::optional<PressTime> pressedAt) {
    captureRunning_ = false;
    // A new device makes way for the new recording: the one that waited is gone from here on,
    // whether the new one starts or not (whoever called this asked first).
    services_.captureControl.openCaptureDevice();
    setRecordingWaiting(false);
    stagedCapture_.clear(); // a copy kept by a failed save stays for the next start's offer
    services_.captureControl.applyCaptureFormat();
    captureRunning_ = services_.captureControl.startRecording(pressedAt);
    setCaptureNotice(QString()); // a new recording has dropped nothing yet
    if (captureRunning_) {
        ++captureNumber_;
        recordedStation_ = services_.stationName ? services_.stationName() : QString();
    }
    return captureRunning_;
}

void RecorderModel::record(std::optional<PressTime> pressedAt) {
    const QStringList questions = lossQuestions({});
    // After a question the recording starts when it is answered, not at the press.
    if (!questions.isEmpty())
        pressedAt.reset();
    askAll(questions, [this, pressedAt] { startRecordingNow(pressedAt); });
}

void RecorderModel::startRecordingNow(std::optional<PressTime> pressedAt) {
    wake();
    const bool started = startNewCapture(pressedAt);
    services_.settings.startTime = services_.clock.now();
    if (!started) // the source cannot record: 录音 stays usable for another try
        setButtons({.record = true,
                    .stop = false,
                    .play = offlineOnly(false),
                    .save = offlineOnly(false)});
    else if (offline())
        setButtons({.record = false, .stop = true, .play = false, .save = false});
    else
        setButtons({.record = false, .stop = true});
    services_.settingsModel.refresh();
}

void RecorderModel::stop(std::optional<PressTime> pressedAt) {
    wake();
    RecordingSettings& s = services_.settings;
    const bool endsPlayback = s.playingBack;
    captureRunning_ = false;
    services_.captureControl.stopRecording(pressedAt);
    setButtons({.record = true, .stop = false, .play = true});

    if (services_.captureControl.capturePosition() == 0)
        setSliderMaximum(100);
    else if ((s.recordImmediate && !s.playingBack) || (!s.recordImmediate && s.programmedActive))
        setSliderMaximum(services_.captureControl.capturePosition());

    if (s.programmedActive)
        s.programmedDone = true;
    s.stopTime = services_.clock.now();
    s.programmedActive = false;
    s.playingBack = false;
    services_.settingsModel.chooseManualRecording();
    services_.settingsModel.refresh();
    if (endsPlayback)
        return; // the recording played back was already there before
    takeWaits();
    if (!offline())
        offerSaveDialog();
}

// The one end of every take, whatever stopped it (Stop, Settings, the programmed stop, the device
// on its own, a power action whose save failed) and whichever window holds it after a hand-over:
// the recording stays on the device and waits. It can be saved (the offline window's Save, the
// main window's "保存录音"), and Record, Reset, Settings and closing ask before it is lost.
void RecorderModel::takeWaits() {
    captureRunning_ = false;
    setRecordingWaiting(true);
    setStopEnabled(false);
    setPlayEnabled(true);
}

RecorderModel& RecorderModel::holder() {
    return successor_ ? successor_->holder() : *this;
}

void RecorderModel::offerSaveDialog() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("保存录音文件");
    setup.folder = services_.recordingsFolder;
    setup.fileName = suggestedSaveName(services_.settings, services_.dateTimeText);
    setup.filter = saveDialogFilter();
    setup.confirmOverwrite = true;
    QPointer<RecorderModel> self(this);
    services_.asker.askSaveFile(setup, [self](const std::optional<QString>& chosen) {
        if (self)
            self->holder().savedAs(chosen);
    });
}

void RecorderModel::savedAs(const std::optional<QString>& chosen) {
    // Cancelled or failed, the recording keeps waiting to be saved.
    if (!chosen || chosen->isEmpty() || !recordingWaiting_ || saving())
        return;
    saveWaitingRecording(*chosen, [] {});
}

// Saves the waiting recording as path, in the format its extension names; announce runs once the
// file is really written. WAV is the device's own save. The other formats are encoded from a WAV
// copy staged among the spools, so that a run that ends meanwhile leaves the recording to be
// offered at the next start.
void RecorderModel::saveWaitingRecording(const QString& path, std::function<void()> announce) {
    const SaveFormat format = saveFormatOfFileName(path);
    if (format != SaveFormat::Wav) {
        encodeStaged(path, format, std::move(announce));
        return;
    }
    if (!services_.captureControl.saveCapture(path))
        return; // the capture control said so; the recording waits
    recordingSaved();
    announce();
}

void RecorderModel::encodeStaged(const QString& path, SaveFormat format,
                                 std::function<void()> announce) {
    // A copy kept by an earlier try is used again; it stays known until the encoding has it.
    const QString staged =
        stagedCapture_.isEmpty() ? newStagingPath(services_.spoolFolder) : stagedCapture_;
    if (!services_.captureControl.saveCapture(staged))
        return;
    stagedCapture_.clear();
    // The staged copy is read at once: it takes its own name now, blanks or not.
    services_.captureControl.completePendingRename();
    const RecordingSettings& s = services_.settings;
    const EncodingJob job{.capture = staged,
                          .target = path,
                          .format = format,
                          .tags = recordingTags(recordedStation_, s.startTime.isValid()
                                                                      ? s.startTime
                                                                      : services_.clock.now())};
    setSavingText(savingProgressText(0));
    const int captureNumber = captureNumber_;
    // Progress and outcome go to whichever recorder holds the recording by then.
    services_.encoder.start(
        job, this, [this](int percent) { holder().setSavingText(savingProgressText(percent)); },
        [this, job, captureNumber, announce = std::move(announce)](const QString& error) {
            holder().encodingEnded(job, captureNumber, error, announce);
        });
}

void RecorderModel::encodingEnded(const EncodingJob& job, int captureNumber, const QString& error,
                                  const std::function<void()>& announce) {
    setSavingText({});
    const bool sameCapture = captureNumber == captureNumber_;
    if (!error.isEmpty()) {
        // Nothing is removed: the staged copy is used again by the next try, and the recording
        // keeps waiting.
        if (sameCapture)
            stagedCapture_ = job.capture;
        services_.asker.tell(saveFailureText(job.target, error), BoxIcon::Warning);
        return;
    }
    QFile::remove(job.capture);
    if (sameCapture)
        recordingSaved();
    announce();
}

void RecorderModel::recordingSaved() {
    wake();
    setRecordingWaiting(false);
    // Nothing of a saved recording stays among the spools: a copy staged for an earlier try that
    // failed goes too, or the next start would offer it again.
    if (!stagedCapture_.isEmpty())
        QFile::remove(std::exchange(stagedCapture_, QString()));
}

void RecorderModel::setSavingText(const QString& text) {
    if (savingText_ != text)
        Q_EMIT savingTextChanged(savingText_ = text);
}

void RecorderModel::saveRecording() {
    if (recordingWaiting_ && !saving())
        offerSaveDialog();
}

void RecorderModel::play() {
    if (!offline())
        return; // the main window's Play button opens the schedule instead
    wake();
    services_.captureControl.playCaptureFrom(sliderValue_);
    services_.settings.playingBack = true;
    setButtons({.stop = true, .play = false});
}

void RecorderModel::resetButtonsAndSlider() {
    captureRunning_ = false;
    setRecordingWaiting(false);
    setSliderMaximum(100);
    setSliderValue(0);
    Q_EMIT sliderRedrawn();
    setButtons({.record = true, .stop = false, .play = false, .save = offlineOnly(false)});
}

void RecorderModel::reset() {
    askAll(lossQuestions(QStringLiteral("你正在录音，继续将导致数据丢失！继续吗？")),
           [this] { resetNow(); });
}

void RecorderModel::resetNow() {
    wake();
    resetButtonsAndSlider();
    services_.captureControl.openCaptureDevice();
    RecordingSettings& s = services_.settings;
    loadRecordingSettings(s, services_.store);
    returnToManualRecording(s);
    s.midiFileName.clear();
    services_.captureControl.applyCaptureFormat();
    services_.captureControl.completePendingRename();
    services_.settingsModel.refresh();
}

void RecorderModel::openSettings() {
    QStringList questions;
    const bool wasRecording = takeUnderWay();
    if (wasRecording)
        questions << QStringLiteral("你正在录音，继续将导致录音停止！继续吗？");
    if (recordingWaiting_)
        questions << QStringLiteral("你刚才的录音还没有保存，继续将导致它不能再保存。") +
                         QLatin1Char('\r') + QStringLiteral("你确定不再保存它吗？");
    askAll(questions, [this, wasRecording] {
        // Yes to "录音停止" stops the recording, it does not give it up: it waits to be saved.
        if (wasRecording && takeUnderWay())
            stopTakeForSettings();
        openSettingsNow(wasRecording && recordingWaiting_);
    });
}

void RecorderModel::stopTakeForSettings() {
    RecordingSettings& s = services_.settings;
    captureRunning_ = false;
    services_.captureControl.stopRecording();
    const qint32 position = services_.captureControl.capturePosition();
    setSliderMaximum(position > 0 ? position : 100);
    s.stopTime = services_.clock.now();
    takeWaits();
}

void RecorderModel::openSettingsNow(bool keepTake) {
    wake();
    if (keepTake) {
        // The stopped recording keeps the slider's span; Record starts anew once asked.
        setSliderValue(0);
        Q_EMIT sliderRedrawn();
        setRecordEnabled(true);
    } else {
        resetButtonsAndSlider();
    }
    RecordingSettings& s = services_.settings;
    loadSavingSettings(s, services_.store);
    returnToManualRecording(s);
    services_.settingsModel.refresh();
    Q_EMIT settingsWindowRequested();
}

void RecorderModel::takeOver(RecorderModel& previous) {
    if (&previous == this)
        return;
    wake();
    previous.inCharge_ = false;
    previous.successor_ = this;
    inCharge_ = true;
    successor_ = nullptr;
    captureRunning_ = std::exchange(previous.captureRunning_, false);
    // The same recording: an encoding of it that ends later is this recorder's to finish.
    captureNumber_ = previous.captureNumber_;
    stagedCapture_ = std::exchange(previous.stagedCapture_, QString());
    recordedStation_ = previous.recordedStation_;
    setCaptureNotice(previous.captureNotice_);
    const QString savingText = previous.savingText_;
    previous.setSavingText({});
    setSavingText(savingText);
    setSliderMaximum(previous.sliderMaximum_);
    const bool waiting = previous.recordingWaiting_;
    previous.setRecordingWaiting(false);
    setRecordingWaiting(false);
    if (captureRunning_) {
        setButtons({.record = false, .stop = true, .play = false});
    } else if (waiting) {
        takeWaits();
        setRecordEnabled(true);
    }
}

bool RecorderModel::saveBeforePowerAction() {
    wake();
    if (!inCharge_ || !takeUnderWay())
        return false;
    RecordingSettings& s = services_.settings;
    captureRunning_ = false;
    services_.captureControl.stopRecording();
    s.stopTime = services_.clock.now();
    if (s.programmedActive)
        s.programmedDone = true;
    s.programmedActive = false;
    // Always WAV, the device's own quick save: the computer is shutting down, and an encoding
    // would not have the time to finish.
    const QString name = automaticSaveName(
        offline() ? kOfflineRecordingPrefix : kMainRecordingPrefix, s, services_.dateTimeText);
    const bool saved =
        services_.captureControl.saveCapture(QDir(services_.recordingsFolder).filePath(name));
    setDevice(QStringLiteral("stopped"));
    setRecordEnabled(true);
    if (saved) {
        recordingSaved();
        setButtons({.stop = false, .play = true});
    } else {
        takeWaits();
    }
    return saved;
}

void RecorderModel::tick() {
    // Nothing in a tick waits for the user: its boxes open after it has returned, so a tick never
    // runs inside another one, and a programmed step marks itself done before anything is told.
    refreshDisplay();
    // The recorder that handed over only shows the device: the steps are the other one's.
    if (inCharge_) {
        if (captureInterrupted())
            endInterruptedCapture();
        else
            runDueProgrammedSteps();
    }
    // The display is up to date and nothing changes on its own until something wakes the monitor.
    if (atRest())
        monitor_.stop();
}

bool RecorderModel::captureInterrupted() const {
    return captureRunning_ && deviceMode_ == DeviceMode::Stopped;
}

QString RecorderModel::interruptionText(int reason) const {
    if (reason == mci::kFileWriteFailed)
        return QStringLiteral("磁盘已满，文件夹 %1 无法再写入").arg(services_.spoolFolder);
    if (reason == mci::kHardwareError)
        return QStringLiteral("录音来源已断开（声音服务器停止或声卡被移除）");
    return QStringLiteral("录音设备出错（错误 %1）").arg(reason);
}

// The device ended the recording on its own (the disk filled, the sound server or the source went
// away). What it holds is kept: said to the user and saved as a stop would save it.
void RecorderModel::endInterruptedCapture() {
    captureRunning_ = false;
    const QString reason = interruptionText(services_.captureControl.endInterruptedRecording());
    if (services_.settings.programmedActive) {
        programmedStop(reason);
        return;
    }
    const QString length = recordingLengthText(services_.captureControl.capturePosition());
    services_.asker.tell(QStringLiteral("录音意外停止：") + reason +
                             QStringLiteral("。\r\n已录下的 %1 已保留，可以保存。").arg(length),
                         BoxIcon::Warning);
    stop();
}

void RecorderModel::refreshDisplay() {
    RecordingSettings& s = services_.settings;
    const QString lines = scheduleLines(s, services_.dateTimeText);
    services_.captureControl.refreshStatistics();
    if (!s.recordImmediate)
        s.statisticsText += QStringLiteral("Programmed recording") +
                            (s.automaticSave ? QStringLiteral(" (automatic save)")
                                             : QStringLiteral(" (manual save)")) +
                            QStringLiteral("\r\n\r\n") + lines;
    if (statisticsText_ != s.statisticsText)
        Q_EMIT statisticsTextChanged(statisticsText_ = s.statisticsText);
    setDevice(services_.captureControl.queryDeviceMode());
    if (deviceMode_ == DeviceMode::Stopped)
        setButtons({.stop = false, .play = true});
    if (recording())
        noticeDroppedSound();
    services_.settingsModel.refresh();
}

void RecorderModel::noticeDroppedSound() {
    // The device is asked every tick, so that a drop is told when it happens; it is told once.
    if (services_.captureControl.takeOverflow() && captureNotice_.isEmpty())
        setCaptureNotice(kDroppedSoundNotice);
}

void RecorderModel::setCaptureNotice(const QString& notice) {
    if (captureNotice_ != notice)
        Q_EMIT captureNoticeChanged(captureNotice_ = notice);
}

void RecorderModel::runDueProgrammedSteps() {
    const RecordingSettings& s = services_.settings;
    const QDateTime now = wholeSeconds(services_.clock.now());
    if (now > s.startTime && !s.programmedDone && !s.recordImmediate && !s.programmedActive)
        programmedStart();
    if (now > s.stopTime && !s.programmedDone && !s.recordImmediate)
        programmedStop();
}

void RecorderModel::programmedStart() {
    // The flag is set first, so that no later tick starts the same recording again.
    RecordingSettings& s = services_.settings;
    s.programmedActive = true;
    s.stoppedAt = QDateTime();
    keepWaitingTakeForTheNextStart();
    if (startNewCapture()) {
        // Later than planned when the program was stalled or the computer slept past the start.
        s.startedAt = services_.clock.now();
        setButtons({.record = false, .stop = true, .play = false, .save = false});
        return;
    }
    // The source cannot record (the message was shown): the plan ends here, nothing is saved.
    s.programmedActive = false;
    s.programmedDone = true;
    setButtons({.record = true, .stop = false});
    services_.settingsModel.chooseManualRecording();
}

// A programmed start asks nobody, and its new device gives up the take that waits: a copy of it
// is kept among the spools first, where the next start offers it. A copy kept by a failed
// encoding is there already.
void RecorderModel::keepWaitingTakeForTheNextStart() {
    if (!recordingWaiting_ || !stagedCapture_.isEmpty())
        return;
    if (services_.captureControl.saveCapture(newStagingPath(services_.spoolFolder)))
        services_.captureControl.completePendingRename();
}

void RecorderModel::programmedStop(const QString& cutShort) {
    RecordingSettings& s = services_.settings;
    s.programmedDone = true; // before any message box: the stop runs once
    captureRunning_ = false;
    services_.captureControl.stopRecording();
    s.stoppedAt = services_.clock.now();
    setButtons({.stop = false, .play = true, .save = true});
    const qint32 position = services_.captureControl.capturePosition();
    setSliderMaximum(position > 0 ? position : 100);
    s.programmedActive = false;
    takeWaits();
    // A recording cut short says so, with how much it holds; one that started late says when.
    const QString shortNote =
        lateStartNote(s, services_.dateTimeText) +
        (cutShort.isEmpty()
             ? QString()
             : QStringLiteral("录音提前结束：") + cutShort + QStringLiteral("。\r\n只录下了 ") +
                   recordingLengthText(position > 0 ? position : 0) + QStringLiteral("。\r\n"));
    if (position <= 0) {
        // Start and stop in one tick (the program was stalled past both times): nothing was
        // recorded, so nothing is saved or announced as saved.
        setRecordingWaiting(false);
        services_.asker.tell(kEmptyProgrammedRecordingMessage, BoxIcon::Warning);
    } else if (s.automaticSave) {
        saveAutomatically(shortNote, !cutShort.isEmpty());
    } else {
        sayProgrammedEnd(shortNote, !cutShort.isEmpty());
    }
    services_.settingsModel.chooseManualRecording();
}

void RecorderModel::saveAutomatically(const QString& shortNote, bool cutShort) {
    RecordingSettings& s = services_.settings;
    s.waveFileName = withExtensionOf(
        automaticSaveName(offline() ? kOfflineRecordingPrefix : kMainRecordingPrefix, s,
                          services_.dateTimeText),
        s.saveFormat);
    // Automatic saves go where every other recording is, and the message names the whole path,
    // so the user can find the file.
    const QString path = QDir(services_.recordingsFolder).filePath(s.waveFileName);
    saveWaitingRecording(path, [this, path, shortNote, cutShort] {
        announceAutomaticSave(path, shortNote, cutShort);
    });
}

void RecorderModel::announceAutomaticSave(const QString& path, const QString& shortNote,
                                          bool cutShort) {
    services_.asker.tell(shortNote +
                             (cutShort ? QStringLiteral("已录下的部分已被保存！")
                                       : QStringLiteral("你的计划录音已完成，录音已被保存！")) +
                             QStringLiteral("\r\n文件名: ") + QDir::toNativeSeparators(path),
                         cutShort ? BoxIcon::Warning : BoxIcon::None);
}

void RecorderModel::sayProgrammedEnd(const QString& shortNote, bool cutShort) {
    // The main window has no Save button: it offers the save dialog, as its Stop does.
    if (!offline()) {
        if (!shortNote.isEmpty())
            services_.asker.tell(shortNote, BoxIcon::Warning);
        offerSaveDialog();
        return;
    }
    services_.asker.tell(
        shortNote + (cutShort ? QStringLiteral("请点击“保存”按钮保存已录下的部分。")
                              : QStringLiteral("录音完成！\r\n请点击“保存”按钮保存录音。")),
        cutShort ? BoxIcon::Warning : BoxIcon::None);
}

} // namespace quillora
