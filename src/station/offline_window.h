/*
 * Declares the offline window: its widgets are public pointers built by the constructor and placed
 * by Form_Load, and closing is routed from the protected closeEvent to the private question and
 * unload steps. It holds references to the program context and window set, so both must outlive
 * it.
 */
#pragma once

#include "recording/recorder_controls.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace quillora {

struct ProgramContext;
class ProgramWindows;
class RecorderController;
struct RecorderServices;

inline const QString kOfflineCaption = QStringLiteral("岚舟网络收音机(Quillora)");
inline const QString kOfflineMessage = QStringLiteral("没有联网，不能收听");

// Stands in for the main window while there is no Internet connection: the same recorder,
// without the station page.
class FrmnoConnection : public QMainWindow {
    Q_OBJECT
public:
    FrmnoConnection(ProgramContext& context, ProgramWindows& windows,
                    RecorderServices recorderServices);

    // The constructor does not call it; until it runs, the window keeps its design width and the
    // recorder is not started.
    void Form_Load();

    QLabel* Label1;
    QLabel* Image1;
    QLabel* Image2;
    QPushButton* Command1;
    RecorderButtons recorder;
    QToolButton* cmdShijian;
    QToolButton* cmdmore;
    QToolButton* cmdgoback;
    StatusPanels panels;
    QSlider* Slider1;
    QLabel* StatisticsLabel;
    RecorderController* controller;
    QTimer* Timer1;
    QTimer* Timer2;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool Form_QueryUnload();
    void Form_Unload();

    ProgramContext& context_;
    ProgramWindows& windows_;
    QWidget* client_;
};

} // namespace quillora
