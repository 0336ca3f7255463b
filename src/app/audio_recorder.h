#pragma once

#include "recording/recorder_controls.h"

#include <QGroupBox>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace quillora {

struct ProgramContext;
class Forms;
class StationPage;
class RecorderController;

inline const QString kMainCaption = QStringLiteral("岚舟英语听力收音机");

// The main window: the recorder's tool bar, the station page under it, the status bar. Creating
// it and running its load starts the program; closing it ends the program.
class AudioRecorder : public QMainWindow {
    Q_OBJECT
public:
    AudioRecorder(ProgramContext& context, Forms& forms);

    // The start-up. The connection probe answers later, so the load finishes on the event loop;
    // loadFinished tells when, and whether the connection was found.
    void Form_Load();

    // Starts listening to the station named in the schedule window's hand-off box.
    void Command1_Click();
    // Stops listening.
    void Command3_Click();

    StationPage* WebBrowser1;
    RecorderButtons recorder;
    QToolButton* cmdShijian;
    QToolButton* cmdmore;
    QToolButton* cmdgoback;
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* command2;
    StatusPanels panels;
    QGroupBox* sliderFrame;
    QSlider* Slider1;
    QGroupBox* statisticsFrame;
    QLabel* StatisticsLabel;
    QProgressBar* ProgressBar1;
    RecorderController* controller;

Q_SIGNALS:
    void loadFinished(bool online);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void continueLoad(bool online);
    void makeRecordingsFolder();
    void LayoutMainWindow();
    bool Form_QueryUnload();
    void Form_Unload();

    ProgramContext& context_;
    Forms& forms_;
    QWidget* client_;
};

} // namespace quillora
