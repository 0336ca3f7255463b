// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/exit_sequence.h"

#include "platform/desktop_session.h"
#include "platform/dialogs.h"
#include "platform/process_control.h"
#include "recording/core/capture_control.h"
#include "recording/core/settings_store_io.h"

namespace quillora {

bool shouldAskBeforeClose(bool recording, bool sessionEnding) {
    return recording && !sessionEnding;
}

bool closeMayGoOn(bool recording, bool recordingWaiting, const DesktopSession& session,
                  Dialogs& dialogs) {
    if (session.isEnding())
        return true;
    if (shouldAskBeforeClose(recording, false))
        return dialogs.question(kCloseWhileRecordingQuestion, QString(), BoxIcon::Question);
    // A recording whose save was cancelled or failed is not dropped without a word.
    if (recordingWaiting)
        return dialogs.question(kCloseWithUnsavedRecordingQuestion, QString(), BoxIcon::Question);
    return true;
}

ExitSequence::ExitSequence(RecordingSettings& settings, CaptureControl& captureControl,
                           SettingsStore& store, ProcessControl& process)
    : settings_(settings), captureControl_(captureControl), store_(store), process_(process) {}

void ExitSequence::run(const std::function<void()>& closeOtherWindows) {
    if (running_)
        return;
    running_ = true;
    if (closeOtherWindows)
        closeOtherWindows();
    // Only this process ends: other running copies are left alone.
    if (runRecorderExitSteps())
        captureControl_.afterReports([this] { process_.endProcess(); });
    else
        process_.endProcess();
}

bool ExitSequence::runRecorderExitSteps() {
    // A second "close capture" would only fail and report it.
    if (recorderClosed_)
        return false;
    recorderClosed_ = true;
    bool failed = !captureControl_.closeCaptureDevice();
    if (!storeRecordingSettings(settings_, store_)) {
        captureControl_.report(kSettingsNotWrittenMessage);
        failed = true;
    }
    if (settings_.renamePending)
        captureControl_.completePendingRename();
    return failed;
}

} // namespace quillora
