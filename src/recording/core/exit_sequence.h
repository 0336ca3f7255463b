// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace quillora {

class DesktopSession;
class CaptureControl;
class Dialogs;
class ProcessControl;
class SettingsStore;
struct RecordingSettings;

inline const QString kCloseWhileRecordingQuestion = QStringLiteral("正在录音，您确定要关闭吗？");
inline const QString kCloseWithUnsavedRecordingQuestion =
    QStringLiteral("你刚才的录音还没有保存，关闭将导致数据丢失！确定要关闭吗？");
// Shown at exit when the settings store could not be written: the choices of this run are lost.
inline const QString kSettingsNotWrittenMessage = QStringLiteral("设置无法保存！");

// The close question is asked only while the recorder is recording, and never while the desktop
// session is ending.
bool shouldAskBeforeClose(bool recording, bool sessionEnding);

// Asks the close question where it applies: while recording, or while a stopped recording waits
// to be saved. True when the close may go on. The close event waits for this answer, so the
// question is the one box of the recorder asked at once rather than through the asker.
bool closeMayGoOn(bool recording, bool recordingWaiting, const DesktopSession& session,
                  Dialogs& dialogs);

// The one exit of the program, whichever of its recorder windows is closed.
class ExitSequence {
public:
    ExitSequence(RecordingSettings& settings, CaptureControl& captureControl, SettingsStore& store,
                 ProcessControl& process);

    // Ends the program: closeOtherWindows first (the main window's exit closes every other
    // window, each with its own closing steps), then the recorder's exit steps, then the
    // process: at once, or, when a step failed, once the user has seen what the capture control
    // reported. A window that the sequence itself closes on the way does not start it again.
    void run(const std::function<void()>& closeOtherWindows = {});
    bool running() const { return running_; }

    // The capture device closed, the settings saved (a store that cannot be written is reported),
    // a pending rename completed; once only. True when a failure was reported.
    bool runRecorderExitSteps();

private:
    RecordingSettings& settings_;
    CaptureControl& captureControl_;
    SettingsStore& store_;
    ProcessControl& process_;
    bool running_ = false;
    bool recorderClosed_ = false;
};

} // namespace quillora
