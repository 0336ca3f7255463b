/*
 * Drives one recorder window's tool bar, slider, statistics label and status panels from the
 * shared recording settings and engine, for the main or the offline window as the widgets' kind
 * says. Button clicks start, stop, play, save or reset captures through the engine and set the
 * buttons' enabled states to match. Timer2_Timer runs every 200 ms once the timer is started. It
 * refreshes the statistics and status text, and it starts or stops a programmed recording once its
 * time has passed. The settings flags RecordImmediate, ProgrammedActive, ProgrammedDone and
 * PlayingBack decide which case each step takes, and the settings window changes them too.
 */
#include "recording/recorder_controller.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "recording/engine.h"
#include "recording/recorder_startup.h"
#include "recording/recording_names.h"
#include "recording/settings_store_io.h"

namespace quillora {

namespace {

// Now in whole seconds: programmed times are due once the clock is strictly past them.
QDateTime wholeSeconds(const QDateTime& now) {
    // Drops the millisecond part, so 12:00:05.730 becomes 12:00:05.000; for a start time of
    // 12:00:05 with no milliseconds, the first tick that fires is one at or after 12:00:06.
    return now.addMSecs(-now.time().msec());
}

} // namespace

// Play and Save only get handlers in the offline window, so in the main window clicks on those two
// buttons do nothing here. Timer2 gets its interval and slot but is not started by the
// constructor.
RecorderController::RecorderController(RecorderServices services, RecorderWidgets widgets,
                                       QObject* parent)
    : QObject(parent), Timer2(new QTimer(this)), services_(std::move(services)), widgets_(widgets) {
    // A due start or stop is noticed at most one 200 ms tick after the truncated clock passes it,
    // unless a message box holds the tick back.
    Timer2->setInterval(200);
    connect(Timer2, &QTimer::timeout, this, &RecorderController::Timer2_Timer);
    const RecorderButtons& b = widgets_.buttons;
    connect(b.cmdRecord, &QToolButton::clicked, this, &RecorderController::cmdRecord_Click);
    connect(b.cmdStop, &QToolButton::clicked, this, &RecorderController::cmdStop_Click);
    connect(b.cmdReset, &QToolButton::clicked, this, &RecorderController::cmdReset_Click);
    connect(b.cmdSettings, &QToolButton::clicked, this, &RecorderController::cmdSettings_Click);
    if (offline()) {
        connect(b.cmdPlay, &QToolButton::clicked, this, &RecorderController::cmdPlay_Click);
        connect(b.cmdSave, &QToolButton::clicked, this, &RecorderController::cmdSave_Click);
    }
    widgets_.StatisticsLabel->setText(QStringLiteral("  "));
    widgets_.StatisticsLabel->setToolTip(QStringLiteral("Information about the recording"));
    widgets_.StatisticsLabel->setAutoFillBackground(true);
    // Green on black; the text is replaced with the statistics on every tick.
    widgets_.StatisticsLabel->setStyleSheet(
        QStringLiteral("QLabel { background: #000000; color: #00ff00; }"));
    // The maximum of 100 is a placeholder until a stop sets it to the capture position.
    widgets_.Slider1->setRange(0, 100);
}

bool RecorderController::recording() const {
    // The state is read from the status panel text that the last monitor tick wrote, not asked of
    // the engine, so it can lag the engine by up to one tick.
    return widgets_.panels[1]->text() == QStringLiteral("正在录音");
}

// Manual and programmed starts both come here, so each capture reopens the device and reapplies
// the format before recording starts.
void RecorderController::startNewCapture() {
    services_.engine.OpenCaptureDevice();
    services_.engine.ApplyCaptureFormat();
    services_.engine.StartRecording();
}

void RecorderController::cmdRecord_Click() {
    startNewCapture();
    // A later switch to programmed mode sees this start time as past and moves it a quarter hour
    // ahead.
    services_.settings.StartTime = services_.clock.now();
    const RecorderButtons& b = widgets_.buttons;
    b.cmdStop->setEnabled(true);
    b.cmdRecord->setEnabled(false);
    if (offline()) {
        b.cmdPlay->setEnabled(false);
        b.cmdSave->setEnabled(false);
    }
}

void RecorderController::cmdStop_Click() {
    RecordingSettings& s = services_.settings;
    services_.engine.StopRecording();
    const RecorderButtons& b = widgets_.buttons;
    b.cmdRecord->setEnabled(true);
    b.cmdPlay->setEnabled(true);
    b.cmdStop->setEnabled(false);
    if (offline())
        b.cmdSave->setEnabled(true);

    // Nothing captured gives the 100 placeholder. Otherwise the position becomes the maximum only
    // when a manual recording that is not a playback, or a running programmed one, is stopped, so
    // stopping a playback keeps the slider's range. For example, a manual capture at position
    // 88200 gives a slider of 0 to 88200 for Play.
    if (services_.engine.CapturePosition() == 0)
        widgets_.Slider1->setMaximum(100);
    else if ((s.RecordImmediate && !s.PlayingBack) || (!s.RecordImmediate && s.ProgrammedActive))
        widgets_.Slider1->setMaximum(services_.engine.CapturePosition());

    // A manual stop of a running programmed recording marks it done, so the tick neither starts
    // nor stops it again.
    if (s.ProgrammedActive)
        s.ProgrammedDone = true;
    s.StopTime = services_.clock.now();
    s.ProgrammedActive = false;
    s.PlayingBack = false;
    services_.settingsWindow.selectRecordImmediate();
    services_.settingsWindow.hideTimesLabel();

    // The main window has no Save handler, so it asks for a file right after each stop, while the
    // offline window leaves Save enabled instead.
    if (!offline())
        saveThroughDialog();
}

// Offers the generated name in the recordings folder and asks before overwriting. A successful
// offline save disables Save, which the reset and settings prompts take as the sign that the
// recording was saved.
void RecorderController::saveThroughDialog() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("保存录音文件");
    setup.folder = services_.recordingsFolder;
    setup.fileName = suggestedSaveName(services_.settings, services_.dateTimeText);
    setup.filter = QStringLiteral("WAV file (*.wav*)|*.wav");
    setup.confirmOverwrite = true;
    const auto chosen = services_.dialogs.saveFile(setup);
    if (!chosen || chosen->isEmpty())
        return; // cancelled: nothing is saved and nothing is said
    if (services_.engine.SaveCapture(*chosen) && offline())
        widgets_.buttons.cmdSave->setEnabled(false);
}

void RecorderController::cmdSave_Click() {
    saveThroughDialog();
}

void RecorderController::cmdPlay_Click() {
    // The slider's value is the start position, within the 0 to maximum range set at the last
    // stop. PlayingBack makes the next stop keep that range.
    services_.engine.PlayCaptureFrom(widgets_.Slider1->value());
    services_.settings.PlayingBack = true;
    widgets_.buttons.cmdStop->setEnabled(true);
    widgets_.buttons.cmdPlay->setEnabled(false);
}

// Back to the loaded state: Record alone enabled and the slider at 0 of 100.
void RecorderController::resetButtonsAndSlider() {
    widgets_.Slider1->setMaximum(100);
    widgets_.Slider1->setValue(0);
    widgets_.Slider1->update();
    const RecorderButtons& b = widgets_.buttons;
    b.cmdRecord->setEnabled(true);
    b.cmdStop->setEnabled(false);
    b.cmdPlay->setEnabled(false);
    if (offline())
        b.cmdSave->setEnabled(false);
}

void RecorderController::cmdReset_Click() {
    Dialogs& dialogs = services_.dialogs;
    // Each prompt lets the user back out. One comes while recording; the other, in the offline
    // window, comes while Save is still enabled for an unsaved capture.
    if (recording() && !dialogs.question(QStringLiteral("你正在录音，继续将导致数据丢失！继续吗？"),
                                         kRecorderQuestionTitle))
        return;
    if (offline() && widgets_.buttons.cmdSave->isEnabled() &&
        !dialogs.question(QStringLiteral("你刚才的录音还没有保存，继续将导致数据丢失！继续吗？"),
                          kRecorderQuestionTitle))
        return;
    resetButtonsAndSlider();
    // Reopens the device, loads the stored settings, returns to manual mode and only then applies
    // the format, in the same order as InitRecorder.
    services_.engine.OpenCaptureDevice();
    RecordingSettings& s = services_.settings;
    LoadSettings(s, services_.store);
    ReturnToManualRecording(s);
    s.MidiFileName.clear();
    services_.engine.ApplyCaptureFormat();
    services_.engine.CompletePendingRename();
}

void RecorderController::cmdSettings_Click() {
    Dialogs& dialogs = services_.dialogs;
    // A running recording is stopped once confirmed, before the unsaved-recording prompt; refusing
    // that prompt then leaves it stopped and the window unshown.
    if (recording()) {
        if (!dialogs.question(QStringLiteral("你正在录音，继续将导致录音停止！继续吗？"),
                              kRecorderQuestionTitle))
            return;
        services_.engine.StopRecording();
    }
    if (offline() && widgets_.buttons.cmdSave->isEnabled() &&
        !dialogs.question(QStringLiteral("你刚才的录音还没有保存，继续将导致它不能再保存。") +
                              QLatin1Char('\r') + QStringLiteral("你确定不再保存它吗？"),
                          kRecorderQuestionTitle))
        return;
    resetButtonsAndSlider();
    RecordingSettings& s = services_.settings;
    LoadSaveSettings(s, services_.store);
    // The window then opens with its manual option selected, matching the RecordImmediate just
    // set.
    ReturnToManualRecording(s);
    services_.settingsWindow.selectRecordImmediate();
    services_.settingsWindow.showModal();
}

void RecorderController::Timer2_Timer() {
    // Neither inside one of the engine's message boxes nor inside another tick: a start or stop
    // that falls due meanwhile runs on the first tick after the box has closed.
    if (services_.engine.showingMessage() || services_.monitorBusy)
        return;
    services_.monitorBusy = true;
    RecordingSettings& s = services_.settings;
    // The schedule lines are built once per tick and shown both in the statistics and in the
    // settings window's times label.
    const QString lines = scheduleLines(s, services_.dateTimeText);
    services_.engine.RefreshStatistics();
    // In programmed mode a heading with the save mode, a blank line and the schedule lines are
    // added after the engine's statistics.
    if (!s.RecordImmediate)
        s.StatisticsText += QStringLiteral("Programmed recording") +
                            (s.AutomaticSave ? QStringLiteral(" (automatic save)")
                                             : QStringLiteral(" (manual save)")) +
                            QStringLiteral("\r\n\r\n") + lines;
    widgets_.StatisticsLabel->setText(s.StatisticsText);
    widgets_.panels[2]->setText(s.StatisticsText);
    services_.engine.RefreshStatusText();
    widgets_.panels[0]->setText(QStringLiteral("录音机:"));
    // recording() compares against this text, the engine status without its prefix.
    widgets_.panels[1]->setText(QString(s.StatusText).remove(QStringLiteral("AudioRecorder: ")));
    // A status containing the stop word leaves Stop disabled and Play enabled.
    if (widgets_.panels[1]->text().contains(QStringLiteral("停止"))) {
        widgets_.buttons.cmdStop->setEnabled(false);
        widgets_.buttons.cmdPlay->setEnabled(true);
    }
    if (services_.settingsWindow.timesLabel() != lines)
        services_.settingsWindow.setTimesLabel(lines);

    const QDateTime now = wholeSeconds(services_.clock.now());
    // ProgrammedActive keeps the start from running twice. With a start at 12:00:00 and a stop at
    // 12:15:00, ticks from 12:00:01 start the recording and ticks from 12:15:01 stop it. A stop
    // already past when the start fires runs in the same tick.
    if (now > s.StartTime && !s.ProgrammedDone && !s.RecordImmediate && !s.ProgrammedActive)
        programmedStart();
    if (now > s.StopTime && !s.ProgrammedDone && !s.RecordImmediate)
        programmedStop();
    // It is cleared only after the programmed steps, so ticks during their message boxes return at
    // once.
    services_.monitorBusy = false;
}

void RecorderController::programmedStart() {
    // The flag is set first, so that no other tick can start the same recording again while a
    // message of the engine is open.
    services_.settings.ProgrammedActive = true;
    startNewCapture();
    // Stop is the one button left enabled while a programmed recording runs.
    const RecorderButtons& b = widgets_.buttons;
    b.cmdStop->setEnabled(true);
    b.cmdPlay->setEnabled(false);
    b.cmdSave->setEnabled(false);
    b.cmdRecord->setEnabled(false);
}

void RecorderController::programmedStop() {
    RecordingSettings& s = services_.settings;
    s.ProgrammedDone = true; // before any message box: the stop runs once
    services_.engine.StopRecording();
    const RecorderButtons& b = widgets_.buttons;
    b.cmdSave->setEnabled(true);
    b.cmdPlay->setEnabled(true);
    b.cmdStop->setEnabled(false);
    const qint32 position = services_.engine.CapturePosition();
    // A position of 0 or less gives 100, while 44100 gives a range of 0 to 44100.
    widgets_.Slider1->setMaximum(position > 0 ? position : 100);
    s.ProgrammedActive = false;
    if (s.AutomaticSave) {
        // Main and offline windows use different name prefixes, and the result replaces
        // WaveFileName.
        s.WaveFileName = automaticSaveName(
            offline() ? kOfflineRecordingPrefix : kMainRecordingPrefix, s, services_.dateTimeText);
        // Only a successful save is reported; after a failed one Save stays enabled for saving by
        // hand.
        if (services_.engine.SaveCapture(s.WaveFileName))
            services_.dialogs.message(
                QStringLiteral("你的计划录音已完成，录音已被保存！\r\n文件名: ") + s.WaveFileName,
                kApplicationTitle);
    } else {
        services_.dialogs.message(QStringLiteral("录音完成！\r\n请点击“保存”按钮保存录音。"),
                                  kApplicationTitle);
    }
    // The settings window returns to manual recording after every programmed stop.
    services_.settingsWindow.selectRecordImmediate();
}

} // namespace quillora
