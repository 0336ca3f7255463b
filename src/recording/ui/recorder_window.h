// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/recorder_model.h"
#include "recording/ui/recorder_controls.h"
#include "ui/program_window.h"

#include <QSlider>
#include <vector>

namespace quillora {

class DesktopSession;
class Dialogs;
class ExitSequence;

// The close question and the exit of a program window, on the recorder's exit sequence.
ProgramExitServices programExitServices(const DesktopSession& session, Dialogs& dialogs,
                                        ExitSequence& exit,
                                        std::function<void()> closeRefused = {});

// What a window that carries the recorder needs besides the recorder's own services.
struct RecorderWindowServices {
    RecorderServices recorder;
    ProgramExitServices exit;
    // Shows the settings window modally, once Settings has reset the recorder.
    std::function<void()> showSettingsModal;
};

// Connects one window's tool bar, slider, statistics label and status panels to a recorder model:
// the controls show the model's properties, and their clicks reach the model.
void bindRecorder(RecorderModel& model, const RecorderButtons& buttons, QSlider* slider,
                  QLabel* statisticsLabel, const StatusPanels& panels);

// The shell shared by the windows that carry the recorder (main and offline): the recorder's tool
// bar with the shutdown timer's button, and the recorder model behind it.
class RecorderWindow : public ProgramWindow {
    Q_OBJECT
public:
    RecorderModel& recorder() { return *model_; }
    const RecorderModel& recorder() const { return *model_; }

protected:
    RecorderWindow(RecorderWindowServices services, RecorderWindowKind kind,
                   const QString& shutdownCaption, QWidget* parent = nullptr);

    // Called by the window once its slider and statistics label are made.
    void bindRecorderControls(QSlider* slider, QLabel* statisticsLabel);
    // The keyboard starts at 录音 and Tab follows `order` (the tool bar's, then what comes after).
    void startKeyboardAtRecord(const std::vector<QWidget*>& order);
    bool recording() const override { return model_->recording(); }
    bool recordingWaiting() const override { return model_->recordingWaiting(); }

    const RecorderButtons& recorderButtons() const { return buttons_; }
    QToolButton* shutdownButton() const { return shutdownButton_; }

private:
    RecorderModel* model_;
    RecorderButtons buttons_;
    QToolButton* shutdownButton_;
};

} // namespace quillora
