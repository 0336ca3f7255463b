#pragma once

#include "recording/core/recorder_model.h"
#include "recording/core/window_layout.h"
#include "recording/ui/recorder_controls.h"

#include <QMainWindow>
#include <QSlider>
#include <functional>
#include <vector>

namespace quillora {

class DesktopSession;
class ExitSequence;

// What a window that carries the recorder needs besides the recorder's own services.
struct RecorderWindowServices {
    RecorderServices recorder;
    const DesktopSession& session;
    ExitSequence& exit;
    // Runs when the close question is answered No (a minimised tray window goes back to the tray).
    std::function<void()> closeRefused;
};

// Connects one window's tool bar, slider, statistics label and status panels to a recorder model:
// the controls show the model's properties, and their clicks reach the model.
void bindRecorder(RecorderModel& model, const RecorderButtons& buttons, QSlider* slider,
                  QLabel* statisticsLabel, const StatusPanels& panels);

// The shell shared by every window that carries the recorder: its tool bar with the shutdown,
// "更多" and "还原" buttons, the status bar, the recorder model, and the close question and exit.
class RecorderWindow : public QMainWindow {
    Q_OBJECT
public:
    RecorderModel& recorder() { return *model_; }
    // Closing the window ends the program; closeOtherWindows runs first.
    void setCloseOtherWindows(std::function<void()> closeOtherWindows);

    // "更多": the full view, wider, with narrower status panels until the next layout pass.
    void showFullView();
    // "还原": the compact view.
    void showCompactView();
    bool fullView() const;

protected:
    RecorderWindow(RecorderWindowServices services, RecorderWindowKind kind,
                   const QString& shutdownCaption, QWidget* parent = nullptr);

    // Called by the window once its slider and statistics label are made.
    void bindRecorderControls(QSlider* slider, QLabel* statisticsLabel);
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The window's layout pass: runs at every change of its size or window state.
    virtual void layoutPass() = 0;
    // The window's width in twips.
    float widthInTwips() const;
    void setStatusPanels(PanelShares shares);
    // Lays the buttons side by side in slots of equal width; "还原" takes the place of "更多".
    void placeToolBar(const std::vector<QToolButton*>& order);

    QWidget* client() const { return client_; }
    const RecorderButtons& recorderButtons() const { return buttons_; }
    const StatusPanels& statusPanels() const { return panels_; }
    QToolButton* shutdownButton() const { return shutdownButton_; }
    // The two view buttons; switching views comes with the main window's layout pass.
    QToolButton* moreButton() const { return moreButton_; }
    QToolButton* restoreButton() const { return restoreButton_; }

private:
    void setWidthAndLayOut(float widthTwips);

    RecorderWindowServices services_;
    std::function<void()> closeOtherWindows_;
    QWidget* client_;
    RecorderModel* model_;
    RecorderButtons buttons_;
    StatusPanels panels_;
    QToolButton* shutdownButton_;
    QToolButton* moreButton_;
    QToolButton* restoreButton_;
    QSize laidOutSize_;
};

} // namespace quillora
