#include "recording/core/recorder_model.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/mci/mci.h"
#include "recording/core/engine.h"
#include "recording/core/left_recordings.h"
#include "recording/core/recorder_startup.h"
#include "recording/core/recording_names.h"
#include "recording/core/settings_store_io.h"

#include <QDir>

namespace quillora {

namespace {

// Now in whole seconds: programmed times are due once the clock is strictly past them.
QDateTime wholeSeconds(const QDateTime& now) {
    return now.addMSecs(-now.time().msec());
}

} // namespace

RecorderModel::RecorderModel(RecorderServices services, RecorderWindowKind kind, QObject* parent)
    : QObject(parent), services_(std::move(services)), kind_(kind) {
    monitor_.setInterval(200);
    connect(&monitor_, &QTimer::timeout, this, &RecorderModel::tick);
}

void RecorderModel::startMonitor() {
    monitor_.start();
}

void RecorderModel::setText(QString& field, const QString& text,
                            void (RecorderModel::*changed)(const QString&)) {
    if (field == text)
        return;
    field = text;
    Q_EMIT(this->*changed)(field);
}

void RecorderModel::setRecordEnabled(bool enabled) {
    if (recordEnabled_ != enabled)
        Q_EMIT recordEnabledChanged(recordEnabled_ = enabled);
}

void RecorderModel::setStopEnabled(bool enabled) {
    if (stopEnabled_ != enabled)
        Q_EMIT stopEnabledChanged(stopEnabled_ = enabled);
}

void RecorderModel::setThirdEnabled(bool enabled) {
    if (thirdEnabled_ != enabled)
        Q_EMIT thirdEnabledChanged(thirdEnabled_ = enabled);
}

void RecorderModel::setSaveEnabled(bool enabled) {
    if (saveEnabled_ != enabled)
        Q_EMIT saveEnabledChanged(saveEnabled_ = enabled);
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

void RecorderModel::setButtons(std::optional<bool> record, std::optional<bool> stop,
                               std::optional<bool> third, std::optional<bool> save) {
    if (record)
        setRecordEnabled(*record);
    if (stop)
        setStopEnabled(*stop);
    if (third)
        setThirdEnabled(*third);
    if (save)
        setSaveEnabled(*save);
}

bool RecorderModel::startNewCapture() {
    captureRunning_ = false;
    services_.engine.openCaptureDevice();
    services_.engine.applyCaptureFormat();
    captureRunning_ = services_.engine.startRecording();
    return captureRunning_;
}

void RecorderModel::record() {
    const bool started = startNewCapture();
    services_.settings.startTime = services_.clock.now();
    if (!started) // the source cannot record: 录音 stays usable for another try
        setButtons(true, false, offline() ? std::optional(false) : std::nullopt,
                   offline() ? std::optional(false) : std::nullopt);
    else if (offline())
        setButtons(false, true, false, false);
    else
        setButtons(false, true, std::nullopt, std::nullopt);
}

void RecorderModel::stop() {
    RecordingSettings& s = services_.settings;
    captureRunning_ = false;
    services_.engine.stopRecording();
    setButtons(true, false, true, offline() ? std::optional(true) : std::nullopt);

    if (services_.engine.capturePosition() == 0)
        setSliderMaximum(100);
    else if ((s.recordImmediate && !s.playingBack) || (!s.recordImmediate && s.programmedActive))
        setSliderMaximum(services_.engine.capturePosition());

    if (s.programmedActive)
        s.programmedDone = true;
    s.stopTime = services_.clock.now();
    s.programmedActive = false;
    s.playingBack = false;
    services_.settingsWindow.selectRecordImmediate();
    services_.settingsWindow.hideTimesLabel();

    if (!offline())
        saveThroughDialog();
}

void RecorderModel::saveThroughDialog() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("保存录音文件");
    setup.folder = services_.recordingsFolder;
    setup.fileName = suggestedSaveName(services_.settings, services_.dateTimeText);
    setup.filter = QStringLiteral("WAV file (*.wav*)|*.wav");
    setup.confirmOverwrite = true;
    const auto chosen = services_.dialogs.saveFile(setup);
    if (!chosen || chosen->isEmpty())
        return; // cancelled: nothing is saved and nothing is said
    if (services_.engine.saveCapture(*chosen) && offline())
        setSaveEnabled(false);
}

void RecorderModel::save() {
    // The main window's Save button has no action.
    if (offline())
        saveThroughDialog();
}

void RecorderModel::play() {
    if (!offline())
        return; // the main window's third button opens the schedule instead
    services_.engine.playCaptureFrom(sliderValue_);
    services_.settings.playingBack = true;
    setButtons(std::nullopt, true, false, std::nullopt);
}

void RecorderModel::resetButtonsAndSlider() {
    captureRunning_ = false;
    setSliderMaximum(100);
    setSliderValue(0);
    Q_EMIT sliderRedrawn();
    setButtons(true, false, false, offline() ? std::optional(false) : std::nullopt);
}

void RecorderModel::reset() {
    Dialogs& dialogs = services_.dialogs;
    if (recording() && !dialogs.question(QStringLiteral("你正在录音，继续将导致数据丢失！继续吗？"),
                                         kRecorderQuestionTitle))
        return;
    if (unsavedRecording() &&
        !dialogs.question(QStringLiteral("你刚才的录音还没有保存，继续将导致数据丢失！继续吗？"),
                          kRecorderQuestionTitle))
        return;
    resetButtonsAndSlider();
    services_.engine.openCaptureDevice();
    RecordingSettings& s = services_.settings;
    loadRecordingSettings(s, services_.store);
    returnToManualRecording(s);
    s.midiFileName.clear();
    services_.engine.applyCaptureFormat();
    services_.engine.completePendingRename();
}

void RecorderModel::openSettings() {
    Dialogs& dialogs = services_.dialogs;
    if (recording()) {
        if (!dialogs.question(QStringLiteral("你正在录音，继续将导致录音停止！继续吗？"),
                              kRecorderQuestionTitle))
            return;
        services_.engine.stopRecording();
    }
    if (unsavedRecording() &&
        !dialogs.question(QStringLiteral("你刚才的录音还没有保存，继续将导致它不能再保存。") +
                              QLatin1Char('\r') + QStringLiteral("你确定不再保存它吗？"),
                          kRecorderQuestionTitle))
        return;
    resetButtonsAndSlider();
    RecordingSettings& s = services_.settings;
    loadSavingSettings(s, services_.store);
    returnToManualRecording(s);
    services_.settingsWindow.selectRecordImmediate();
    services_.settingsWindow.showModal();
}

bool RecorderModel::saveBeforePowerAction() {
    if (!recording())
        return false;
    RecordingSettings& s = services_.settings;
    captureRunning_ = false;
    services_.engine.stopRecording();
    s.stopTime = services_.clock.now();
    if (s.programmedActive)
        s.programmedDone = true;
    s.programmedActive = false;
    const QString name = automaticSaveName(
        offline() ? kOfflineRecordingPrefix : kMainRecordingPrefix, s, services_.dateTimeText);
    const bool saved =
        services_.engine.saveCapture(QDir(services_.recordingsFolder).filePath(name));
    setButtons(true, false, true, offline() ? std::optional(!saved) : std::nullopt);
    setText(modeText_, kStoppedWord, &RecorderModel::modeTextChanged);
    return saved;
}

void RecorderModel::tick() {
    // The display follows the device on every tick, also while a message box of an earlier tick
    // waits for its OK; only the programmed start and stop wait for it to close.
    refreshDisplay();
    if (services_.engine.showingMessage() || services_.programmedStepBusy)
        return;
    services_.programmedStepBusy = true;
    if (captureInterrupted())
        endInterruptedCapture();
    else
        runDueProgrammedSteps();
    services_.programmedStepBusy = false;
}

bool RecorderModel::captureInterrupted() const {
    return captureRunning_ && modeText_.contains(kStoppedWord);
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
    const QString reason = interruptionText(services_.engine.endInterruptedRecording());
    if (services_.settings.programmedActive) {
        programmedStop(reason);
        return;
    }
    const QString length = recordingLengthText(services_.engine.capturePosition());
    services_.dialogs.message(
        QStringLiteral("录音意外停止：") + reason +
            QStringLiteral("。\r\n已录下的 %1 已保留，可以保存。").arg(length),
        kApplicationTitle, BoxIcon::Warning);
    stop();
}

void RecorderModel::refreshDisplay() {
    RecordingSettings& s = services_.settings;
    const QString lines = scheduleLines(s, services_.dateTimeText);
    services_.engine.refreshStatistics();
    if (!s.recordImmediate)
        s.statisticsText += QStringLiteral("Programmed recording") +
                            (s.automaticSave ? QStringLiteral(" (automatic save)")
                                             : QStringLiteral(" (manual save)")) +
                            QStringLiteral("\r\n\r\n") + lines;
    setText(statisticsText_, s.statisticsText, &RecorderModel::statisticsTextChanged);
    services_.engine.refreshStatusText();
    setText(captionText_, kRecorderCaption, &RecorderModel::captionTextChanged);
    setText(modeText_, QString(s.statusText).remove(QStringLiteral("AudioRecorder: ")),
            &RecorderModel::modeTextChanged);
    if (modeText_.contains(kStoppedWord))
        setButtons(std::nullopt, false, true, std::nullopt);
    if (services_.settingsWindow.timesLabel() != lines)
        services_.settingsWindow.setTimesLabel(lines);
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
    // The flag is set first, so that no other tick can start the same recording again while a
    // message of the engine is open.
    RecordingSettings& s = services_.settings;
    s.programmedActive = true;
    if (startNewCapture()) {
        setButtons(false, true, false, false);
        return;
    }
    // The source cannot record (the message was shown): the plan ends here, nothing is saved.
    s.programmedActive = false;
    s.programmedDone = true;
    setButtons(true, false, std::nullopt, std::nullopt);
    services_.settingsWindow.selectRecordImmediate();
}

void RecorderModel::programmedStop(const QString& cutShort) {
    RecordingSettings& s = services_.settings;
    s.programmedDone = true; // before any message box: the stop runs once
    captureRunning_ = false;
    services_.engine.stopRecording();
    setButtons(std::nullopt, false, true, true);
    const qint32 position = services_.engine.capturePosition();
    setSliderMaximum(position > 0 ? position : 100);
    s.programmedActive = false;
    // A recording cut short says so, with how much it holds.
    const QString shortNote =
        cutShort.isEmpty()
            ? QString()
            : QStringLiteral("录音提前结束：") + cutShort + QStringLiteral("。\r\n只录下了 ") +
                  recordingLengthText(position > 0 ? position : 0) + QStringLiteral("。\r\n");
    if (position <= 0) {
        // Start and stop in one tick (the program was stalled past both times): nothing was
        // recorded, so nothing is saved or announced as saved.
        services_.dialogs.message(kEmptyProgrammedRecordingMessage, kApplicationTitle,
                                  BoxIcon::Warning);
    } else if (s.automaticSave) {
        s.waveFileName = automaticSaveName(
            offline() ? kOfflineRecordingPrefix : kMainRecordingPrefix, s, services_.dateTimeText);
        // Automatic saves go where every other recording is, and the message names the whole
        // path, so the user can find the file.
        const QString path = QDir(services_.recordingsFolder).filePath(s.waveFileName);
        if (services_.engine.saveCapture(path))
            services_.dialogs.message(
                shortNote +
                    (cutShort.isEmpty() ? QStringLiteral("你的计划录音已完成，录音已被保存！")
                                        : QStringLiteral("已录下的部分已被保存！")) +
                    QStringLiteral("\r\n文件名: ") + QDir::toNativeSeparators(path),
                kApplicationTitle, cutShort.isEmpty() ? BoxIcon::None : BoxIcon::Warning);
    } else {
        services_.dialogs.message(
            shortNote + (cutShort.isEmpty()
                             ? QStringLiteral("录音完成！\r\n请点击“保存”按钮保存录音。")
                             : QStringLiteral("请点击“保存”按钮保存已录下的部分。")),
            kApplicationTitle, cutShort.isEmpty() ? BoxIcon::None : BoxIcon::Warning);
    }
    services_.settingsWindow.selectRecordImmediate();
}

} // namespace quillora
