/*
 * Builds the main window: the recorder's tool buttons, slider, statistics, progress bar and
 * station page, all placed in twips and turned into pixels, plus three hidden push buttons whose
 * clicks run their slots. Form_Load skins the window and makes the recordings folder, then hands
 * control to the connection probe. The probe's answer runs continueLoad later on the event loop,
 * where each step goes through attempt, so a step that throws does not stop the next. Closing goes
 * through Form_QueryUnload, which may refuse, then Form_Unload, which closes the other windows,
 * unskins and ends the program.
 */
#include "app/audio_recorder.h"

#include "app/desktop_shortcut.h"
#include "app/forms.h"
#include "app/program_context.h"
#include "platform/twips.h"
#include "recording/recorder_controller.h"
#include "recording/recorder_startup.h"
#include "schedule/schedule_window.h"
#include "station/offline_window.h"
#include "station/station_page.h"

#include <QCloseEvent>
#include <QDir>
#include <QStatusBar>
#include <QStyle>

namespace quillora {

namespace {

// The fixed window size in twips, made pixels by pxSize in the constructor.
constexpr double kDesignWidth = 4890;
constexpr double kDesignHeight = 5235;

// A step of a load that fails is skipped and the next one runs.
template <typename Step> void attempt(Step&& step) {
    // Every exception is swallowed, so the caller cannot tell which steps ran.
    try {
        step();
    } catch (...) {
    }
}

} // namespace

AudioRecorder::AudioRecorder(ProgramContext& context, Forms& forms)
    : context_(context), forms_(forms), client_(new QWidget(this)) {
    setWindowTitle(kMainCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setCentralWidget(client_);

    // The recorder's slider and statistics keep their places under the station page; the status
    // bar's third panel shows the statistics.
    sliderFrame =
        new QGroupBox(QStringLiteral("Starting position for play (in milliseconds)"), client_);
    sliderFrame->setGeometry(pxRect(120, 840, 4575, 855));
    Slider1 = new QSlider(Qt::Horizontal, sliderFrame);
    Slider1->setGeometry(pxRect(120, 300, 4335, 435));
    statisticsFrame = new QGroupBox(QStringLiteral("Statistics"), client_);
    statisticsFrame->setGeometry(pxRect(120, 1800, 4575, 1695));
    StatisticsLabel = new QLabel(statisticsFrame);
    StatisticsLabel->setGeometry(pxRect(120, 300, 4335, 1275));
    ProgressBar1 = new QProgressBar(client_);
    ProgressBar1->setGeometry(pxRect(120, 3600, 4575, 255));
    WebBrowser1 = new StationPage(client_);
    WebBrowser1->setGeometry(pxRect(-30, 735 - 10, 12255, 4215));
    recorder = makeRecorderButtons(client_, RecorderWindowKind::Main);
    cmdShijian = makeToolButton(client_, QStringLiteral("定时2"), QStringLiteral("定时关机"),
                                style()->standardIcon(QStyle::SP_BrowserStop), 3600);
    cmdmore = makeToolButton(client_, QStringLiteral("更多"), QStringLiteral("更多电台"),
                             style()->standardIcon(QStyle::SP_ArrowRight), 4200);
    cmdgoback = makeToolButton(client_, QStringLiteral("还原"), QStringLiteral("恢复初始窗口大小"),
                               style()->standardIcon(QStyle::SP_ArrowLeft), 4200);
    // The main window's save button has no action and no place in the tool bar.
    recorder.cmdSave->hide();

    Command1 = new QPushButton(QStringLiteral("定时收听"), client_);
    Command3 = new QPushButton(QStringLiteral("停止收听"), client_);
    command2 = new QPushButton(QStringLiteral("打开定时收听窗口"), client_);
    // Never shown: only their clicked signals reach these slots.
    for (QPushButton* hidden : {Command1, Command3, command2})
        hidden->hide();
    connect(Command1, &QPushButton::clicked, this, &AudioRecorder::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &AudioRecorder::Command3_Click);
    connect(command2, &QPushButton::clicked, this, [this] { forms_.showScheduleWindow(); });

    panels = makeStatusPanels(statusBar());
    // The status panels are made first because the controller is given them.
    controller = new RecorderController(
        forms_.recorderServices(),
        RecorderWidgets{RecorderWindowKind::Main, recorder, Slider1, StatisticsLabel, panels},
        this);
    // The main window's third button opens the schedule window.
    connect(recorder.cmdPlay, &QToolButton::clicked, this, [this] { forms_.showScheduleWindow(); });
    // The size must be fixed before the layout, which reads this window's width.
    setFixedSize(pxSize(kDesignWidth, kDesignHeight));
    LayoutMainWindow();
}

void AudioRecorder::Form_Load() {
    attempt([this] { forms_.skin().SkinWindow(this); });
    attempt([this] { makeRecordingsFolder(); });
    // The probe answers later, so the rest of the load happens in continueLoad.
    context_.platform.probe->probe(this, [this](bool online) { continueLoad(online); });
}

void AudioRecorder::continueLoad(bool online) {
    attempt([&] {
        if (online) {
            WebBrowser1->Navigate(context_.site.startPage());
        } else {
            // Offline, the main window gives way to the offline window and is not shown again
            // below.
            hide();
            forms_.offlineWindow().show();
        }
    });
    attempt([this] {
        cmdmore->show();
        cmdgoback->hide();
    });
    attempt([this] { forms_.tray().MainTray.Window = this; });
    attempt([this] {
        InitRecorder(context_.recording, context_.engine, *context_.platform.settings,
                     *context_.platform.clock);
    });
    attempt([this] {
        CreateDesktopShortcut(*context_.platform.shell, context_.folder, kMainShortcutName);
    });
    // Started even when earlier steps failed.
    controller->Timer2->start();
    if (online)
        show();
    // Emitted in both cases, after the window is shown when online.
    Q_EMIT loadFinished(online);
}

void AudioRecorder::makeRecordingsFolder() {
    const QString folder = context_.folder.recordingsFolder();
    // mkpath also makes any missing parent folders; its result is not checked.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}

void AudioRecorder::Command1_Click() {
    // The station's name is read from the schedule window's name box and matched against the
    // page's anchors.
    const QString name = forms_.scheduleWindow().TBoxMingCheng->text();
    WebBrowser1->clickAnchorsContaining(name);
}

void AudioRecorder::Command3_Click() {
    WebBrowser1->Stop();
}

void AudioRecorder::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    LayoutMainWindow();
}

void AudioRecorder::LayoutMainWindow() {
    const double width = twipsOf(this->width());
    setStatusPanelWidths(panels, width, 0.15, 0.21);
    // Seven slots of a seventh of the width each, the shutdown timer's button in the fourth.
    const double slot = width / 7;
    double left = 0;
    for (QToolButton* button : {recorder.cmdRecord, recorder.cmdStop, recorder.cmdPlay, cmdShijian,
                                recorder.cmdReset, recorder.cmdSettings, cmdmore}) {
        button->setGeometry(pxRect(left, 0, slot, 735));
        left += slot;
    }
    // The restore button sits exactly on the more button; continueLoad shows one and hides the
    // other.
    cmdgoback->setGeometry(cmdmore->geometry());
    // Reading the schedule loads its window, hidden, so plans fire from the first display on.
    if (isVisible())
        forms_.scheduleWindow().ListView1->topLevelItemCount();
}

bool AudioRecorder::Form_QueryUnload() {
    // The second status panel's text decides whether closing may go on; when it may not, the
    // window stays open.
    if (closeMayGoOn(panels[1]->text(), *context_.platform.session, *context_.platform.dialogs))
        return true;
    forms_.closeRefused();
    return false;
}

void AudioRecorder::Form_Unload() {
    // The flag is true only while the other windows close, and is reset before unskinning.
    context_.exit.setClosingOtherWindows(true);
    forms_.closeOtherWindows(this);
    context_.exit.setClosingOtherWindows(false);
    forms_.skin().UnskinWindow(this);
    context_.exit.runRecorderExitSteps();
    // Ending the program comes last, after the recorder's exit steps.
    context_.exit.EndProgram();
}

void AudioRecorder::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open, and Form_Unload does not run.
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

} // namespace quillora
