// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/recorder_model.h"
#include "ui/tool_bar.h"

namespace quillora {

// The recorder's tool bar buttons of a window, each a picture with its caption under it.
struct RecorderButtons {
    QToolButton* record = nullptr;
    QToolButton* stop = nullptr;
    // Plays the recording on the offline window; opens the schedule on the main window.
    QToolButton* play = nullptr;
    QToolButton* save = nullptr;
    QToolButton* reset = nullptr;
    QToolButton* settings = nullptr;
};

// The six recorder buttons with the captions, tool tips and enabled states of a window's load.
RecorderButtons makeRecorderButtons(QWidget* parent, RecorderWindowKind kind);

} // namespace quillora
