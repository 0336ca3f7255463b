#include "app/program_exit.h"

#include "platform/desktop_session.h"
#include "platform/dialogs.h"
#include "platform/process_control.h"
#include "recording/engine.h"
#include "recording/settings_store_io.h"

namespace quillora {

bool shouldAskBeforeClose(const QString& statusPanel2, bool sessionEnding) {
    return !sessionEnding && statusPanel2 == kRecordingWord;
}

bool closeMayGoOn(const QString& statusPanel2, const DesktopSession& session, Dialogs& dialogs) {
    if (!shouldAskBeforeClose(statusPanel2, session.isEnding()))
        return true;
    return dialogs.question(kCloseWhileRecordingQuestion, QString(), BoxIcon::Question);
}

ProgramExit::ProgramExit(RecordingSettings& settings, Engine& engine, SettingsStore& store,
                         ProcessControl& process)
    : settings_(settings), engine_(engine), store_(store), process_(process) {}

void ProgramExit::runRecorderExitSteps() {
    // The offline window's own exit may have run them already, when the main window's exit
    // closed it: a second "close capture" would only fail and show its message.
    if (recorderClosed_)
        return;
    recorderClosed_ = true;
    engine_.CloseCaptureDevice();
    SaveSettings(settings_, store_);
    if (settings_.RenamePending)
        engine_.CompletePendingRename();
}

void ProgramExit::EndProgram() {
    process_.endProcess();
}

} // namespace quillora
