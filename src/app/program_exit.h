#pragma once

#include <QString>

namespace quillora {

class DesktopSession;
class Engine;
class Dialogs;
class ProcessControl;
class SettingsStore;
struct RecordingSettings;

inline const QString kRecordingWord = QStringLiteral("正在录音");
inline const QString kCloseWhileRecordingQuestion = QStringLiteral("正在录音，您确定要关闭吗？");

// The close question is asked only while the recorder is recording, and never while the desktop
// session is ending.
bool shouldAskBeforeClose(const QString& statusPanel2, bool sessionEnding);

// Asks the close question where it applies. True when the close may go on.
bool closeMayGoOn(const QString& statusPanel2, const DesktopSession& session, Dialogs& dialogs);

// The last steps of every exit, shared by the three windows that own the recorder.
class ProgramExit {
public:
    ProgramExit(RecordingSettings& settings, Engine& engine, SettingsStore& store,
                ProcessControl& process);

    // The recorder's exit steps: the capture device closed, the settings saved, a pending rename
    // completed.
    void runRecorderExitSteps();
    // Ends this process. Only this process: other running copies are left alone.
    void EndProgram();

    // While the main window's exit closes the other windows, their own close does not end the
    // program: the main window's sequence goes on to its end.
    bool closingOtherWindows() const { return closingOtherWindows_; }
    void setClosingOtherWindows(bool closing) { closingOtherWindows_ = closing; }

private:
    RecordingSettings& settings_;
    Engine& engine_;
    SettingsStore& store_;
    ProcessControl& process_;
    bool closingOtherWindows_ = false;
    bool recorderClosed_ = false;
};

} // namespace quillora
