// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/tool_bar.h"
#include "ui/window_layout.h"

#include <QMainWindow>
#include <functional>
#include <vector>

namespace quillora {

// What a window whose close ends the program needs for its close question and the exit.
struct ProgramExitServices {
    // Asks the close question where it applies; true when the close may go on.
    std::function<bool(bool recording, bool recordingWaiting)> closeMayGoOn;
    // True once the program's exit is under way: a window it closes on the way asks nothing.
    std::function<bool()> exiting;
    // Ends the program; the function given runs first (it closes the other windows).
    std::function<void(const std::function<void()>&)> exit;
    // Runs when the close question is answered No (a minimised tray window goes back to the tray).
    std::function<void()> closeRefused;
};

// The shell of the program's main windows (main, offline, player): a tool bar whose last slot
// switches between the compact view and the full view ("更多"/"还原"), a three-panel status bar,
// a layout pass at every change of size or state, and a close that asks while the recorder
// records and then ends the program through the one exit sequence.
// The window is centred on its screen by its frame when it is first shown.
class ProgramWindow : public QMainWindow {
    Q_OBJECT
public:
    // Closing the window ends the program; closeOtherWindows runs first.
    void setCloseOtherWindows(std::function<void()> closeOtherWindows);

    // "更多": the full view, wider, with narrower status panels until the next layout pass.
    void showFullView();
    // "还原": the compact view.
    void showCompactView();
    bool fullView() const;

protected:
    explicit ProgramWindow(ProgramExitServices services, QWidget* parent = nullptr);

    // Whether closing would end a recording under way.
    virtual bool recording() const = 0;
    // Whether closing would drop a stopped recording that was not saved.
    virtual bool recordingWaiting() const { return false; }
    // The window's layout pass: runs at every change of its size or window state.
    virtual void layoutPass() = 0;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    QWidget* client() const { return client_; }
    const StatusPanels& statusPanels() const { return panels_; }
    QToolButton* moreButton() const { return moreButton_; }
    QToolButton* restoreButton() const { return restoreButton_; }
    // The window's width in twips.
    float widthInTwips() const;
    void setStatusPanels(PanelShares shares);
    // Lays the buttons side by side in slots of equal width; "还原" takes the place of "更多".
    void placeToolBar(const std::vector<QToolButton*>& order);

private:
    void setWidthAndLayOut(float widthTwips);

    ProgramExitServices exitServices_;
    std::function<void()> closeOtherWindows_;
    QWidget* client_;
    StatusPanels panels_;
    QToolButton* moreButton_;
    QToolButton* restoreButton_;
    QSize laidOutSize_;
};

} // namespace quillora
