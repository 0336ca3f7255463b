#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <array>

namespace quillora {

enum class RecorderWindowKind { Main, Offline };

// The recorder's tool bar buttons of a window, each a picture with its caption under it.
struct RecorderButtons {
    QToolButton* cmdRecord = nullptr;
    QToolButton* cmdStop = nullptr;
    QToolButton* cmdPlay = nullptr;
    QToolButton* cmdSave = nullptr;
    QToolButton* cmdReset = nullptr;
    QToolButton* cmdSettings = nullptr;
};

// A tool bar button 615 × 735 twips at the given left edge, keeping its caption as its name for
// screen readers.
QToolButton* makeToolButton(QWidget* parent, const QString& caption, const QString& toolTip,
                            const QIcon& icon, double leftTwips);

// The six recorder buttons with the captions, tool tips and enabled states of a window's load.
RecorderButtons makeRecorderButtons(QWidget* parent, RecorderWindowKind kind);

// The three panels of a window's status bar; panel 2 carries the recorder's state word.
using StatusPanels = std::array<QLabel*, 3>;
StatusPanels makeStatusPanels(QStatusBar* bar);
// Panel widths as fractions of the window width; the third takes the rest.
void setStatusPanelWidths(const StatusPanels& panels, double windowWidthTwips, double first,
                          double second);

} // namespace quillora
