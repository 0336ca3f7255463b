#include "app/forms.h"

#include "app/audio_recorder.h"
#include "app/program_context.h"
#include "platform/twips.h"
#include "schedule/schedule_file.h"
#include "schedule/schedule_window.h"
#include "station/offline_window.h"

namespace quillora {

Forms::Forms(ProgramContext& context) : context_(context) {}

Forms::~Forms() {
    // Windows still open when the program ends go with it, last opened first.
    for (auto it = openingOrder_.rbegin(); it != openingOrder_.rend(); ++it)
        delete it->data();
}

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
        track(offline_, new FrmnoConnection(context_, *this));
        offline_->Form_Load();
    }
    return *offline_;
}

frmDingshishouting& Forms::scheduleWindow() {
    if (!schedule_) {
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

bool Forms::isMainWindowLoaded() const {
    return !main_.isNull();
}
bool Forms::isOfflineWindowLoaded() const {
    return !offline_.isNull();
}
bool Forms::isScheduleWindowLoaded() const {
    return !schedule_.isNull();
}

void Forms::showScheduleWindow() {
    frmDingshishouting& window = scheduleWindow();
    window.show();
    window.raise();
}

void Forms::closeOtherWindows(QWidget* except) {
    const QList<QPointer<QWidget>> windows = openingOrder_;
    for (const QPointer<QWidget>& window : windows)
        if (window && window != except)
            window->close();
}

double Forms::mainWindowWidth() {
    return twipsOf(mainWindow().width());
}

void Forms::showMainWindow() {
    mainWindow().show();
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
    if (tray_.trayWindowMinimized()) {
        tray_.AddTrayIcon(tray_.MainTray);
        tray_.HideIfMinimized(tray_.MainTray);
    }
}

} // namespace quillora
