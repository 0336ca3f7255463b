#pragma once

#include "recording/core/recorder_model.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <array>

namespace quillora {

// The recorder's tool bar buttons of a window, each a picture with its caption under it.
struct RecorderButtons {
    QToolButton* record = nullptr;
    QToolButton* stop = nullptr;
    QToolButton* third = nullptr; // Play on the offline window, the schedule on the main window
    QToolButton* save = nullptr;
    QToolButton* reset = nullptr;
    QToolButton* settings = nullptr;
};

// A tool bar button 615 × 735 twips at the given left edge, keeping its caption as its name for
// screen readers.
QToolButton* makeToolButton(QWidget* parent, const QString& objectName, const QString& caption,
                            const QString& toolTip, const QIcon& icon, double leftTwips);

// The six recorder buttons with the captions, tool tips and enabled states of a window's load.
RecorderButtons makeRecorderButtons(QWidget* parent, RecorderWindowKind kind);

// The three panels of a window's status bar; panel 2 carries the recorder's state word.
using StatusPanels = std::array<QLabel*, 3>;
StatusPanels makeStatusPanels(QStatusBar* bar);

} // namespace quillora
