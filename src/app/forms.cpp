/*
 * Keeps one instance of each program window, made on first use. Each accessor creates its window,
 * registers it through track and then calls its Form_Load. track marks the window delete-on-close
 * and keeps a QPointer to it, so closing a window empties its slot and the next accessor call
 * builds a fresh one. openingOrder_ remembers every window in the order it was made;
 * closeOtherWindows walks that list, and the destructor uses it newest first. The interface
 * overrides forward to the main or settings window, so calling any of them makes and loads that
 * window if it is not open.
 */
#include "app/forms.h"

#include "app/audio_recorder.h"
#include "app/program_context.h"
#include "platform/twips.h"
#include "recording/settings_window.h"
#include "schedule/schedule_file.h"
#include "schedule/schedule_window.h"
#include "station/offline_window.h"

namespace quillora {

Forms::Forms(ProgramContext& context) : context_(context) {}

// Entries for windows that were already closed and deleted are null through their QPointer, and
// deleting null does nothing.
Forms::~Forms() {
    // Windows still open when the program ends go with it, last opened first.
    for (auto it = openingOrder_.rbegin(); it != openingOrder_.rend(); ++it)
        delete it->data();
}

// The slot is set here, before the caller runs Form_Load, so code in Form_Load that reaches the
// same accessor finds the window already made and does not create a second one.
template <typename Window> Window& Forms::track(QPointer<Window>& slot, Window* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    slot = window;
    openingOrder_ << QPointer<QWidget>(window);
    return *window;
}

AudioRecorder& Forms::mainWindow() {
    if (!main_) {
        track(main_, new AudioRecorder(context_, *this));
        main_->Form_Load();
    }
    return *main_;
}

FrmnoConnection& Forms::offlineWindow() {
    if (!offline_) {
        track(offline_, new FrmnoConnection(context_, *this, recorderServices()));
        offline_->Form_Load();
    }
    return *offline_;
}

frmDingshishouting& Forms::scheduleWindow() {
    if (!schedule_) {
        // The schedule window gets its own services rather than RecorderServices; its file is
        // kScheduleFileName inside the program folder.
        ScheduleWindowServices services{*context_.platform.clock,
                                        *context_.platform.dialogs,
                                        *this,
                                        skin_,
                                        context_.dateTimeText,
                                        context_.folder.file(kScheduleFileName)};
        track(schedule_, new frmDingshishouting(std::move(services)));
        schedule_->Form_Load();
    }
    return *schedule_;
}

bool Forms::isOfflineWindowLoaded() const {
    return !offline_.isNull();
}
bool Forms::isScheduleWindowLoaded() const {
    return !schedule_.isNull();
}

frmSettings& Forms::settingsWindow() {
    if (!settings_) {
        SettingsWindowServices services{
            context_.engine,
            context_.recording,
            *context_.platform.clock,
            *context_.platform.dialogs,
            context_.dateTimeText,
            [this](bool enabled) { mainWindow().recorder.cmdRecord->setEnabled(enabled); }};
        track(settings_, new frmSettings(std::move(services)));
        settings_->Form_Load();
    }
    return *settings_;
}

// Built anew on each call from the shared context, the program folder's recordings folder and this
// Forms.
RecorderServices Forms::recorderServices() {
    return RecorderServices{context_.engine,
                            context_.recording,
                            *context_.platform.settings,
                            *context_.platform.clock,
                            *context_.platform.dialogs,
                            context_.dateTimeText,
                            context_.folder.recordingsFolder(),
                            *this,
                            monitorBusy_};
}

// This and the four forwards below make and load the settings window if it is not open yet.
void Forms::selectRecordImmediate() {
    frmSettings& window = settingsWindow();
    window.select(window.optRecordImmediate);
}

void Forms::hideTimesLabel() {
    settingsWindow().lblTimes->hide();
}

QString Forms::timesLabel() {
    return settingsWindow().lblTimes->text();
}

void Forms::setTimesLabel(const QString& text) {
    settingsWindow().lblTimes->setText(text);
}

void Forms::showModal() {
    settingsWindow().exec();
}

void Forms::showScheduleWindow() {
    frmDingshishouting& window = scheduleWindow();
    window.show();
    window.raise();
}

void Forms::closeOtherWindows(QWidget* except) {
    // The loop walks a copy, so a close that opens another window and appends to openingOrder_
    // does not disturb it; entries whose window is already gone are skipped.
    const QList<QPointer<QWidget>> windows = openingOrder_;
    for (const QPointer<QWidget>& window : windows)
        if (window && window != except)
            window->close();
}

double Forms::mainWindowWidth() {
    return twipsOf(mainWindow().width());
}

void Forms::showMainWindow() {
    AudioRecorder& main = mainWindow();
    // Also a window minimised, or hidden in the notification area, comes back into view.
    if (main.isMinimized()) {
        // Only the minimised bit is cleared, so other state flags of the window are kept.
        tray_.RemoveTrayIcon(tray_.MainTray);
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
    }
    main.show();
}

StationPage* Forms::mainStationPage() {
    return mainWindow().WebBrowser1;
}

QRect Forms::mainWindowFrame() {
    return mainWindow().frameGeometry();
}

void Forms::startListening() {
    mainWindow().Command1_Click();
}

void Forms::stopListening() {
    mainWindow().Command3_Click();
}

void Forms::closeRefused() {
    // After a refused close, the tray icon is put back and the main window hidden again, but only
    // when trayWindowMinimized holds.
    if (tray_.trayWindowMinimized()) {
        tray_.AddTrayIcon(tray_.MainTray);
        tray_.HideIfMinimized(tray_.MainTray);
    }
}

} // namespace quillora
