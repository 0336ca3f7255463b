// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/player_model.h"
#include "ui/menu_commands.h"
#include "ui/program_window.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace quillora {

class BookmarksPanel;
class LearningBar;
class MediaPlayer;
class DrillPanel;
class ShadowingPanel;
class TranscriptPane;
class WaveformStrip;

// What the player window uses of the rest of the program.
struct PlayerWindowServices {
    ProgramExitServices exit;
    // What the window shows and passes the listener's intents to.
    PlayerModel& model;
    // The control under the model, whose position the waveform strip follows.
    MediaPlayer& player;
    // The main window's size, which the player takes at its load.
    QSize mainWindowSize;
    // Whether the recorder is recording: closing the player ends the program, and that recording.
    std::function<bool()> recorderRecording;
    // The load: the main window's station page stopped, the tray slot taken, the launcher made.
    std::function<void()> stopListening;
    std::function<void(QWidget*)> takeTraySlot;
    std::function<void()> createLauncher;
    // The resize step: a minimised player goes to the notification area; otherwise the main
    // window is centred on the screen.
    std::function<void()> moveToTrayWhenMinimized;
    std::function<void()> centreMainWindow;
    std::function<void()> showMainWindow;
    // The menus: the schedule, settings, shutdown timer, help, home page and about box.
    MenuCommands menus;
};

// The player window: shows the player's model, with a transport tool bar, the play state in the
// status bar and the position under the tool bar.
class PlayerWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit PlayerWindow(PlayerWindowServices services);
    ~PlayerWindow() override;

    // A recording was opened to play: the window comes to the front.
    void showOpened();
    // "返回": playing stopped, this window hidden, the main window shown.
    void backToRadio();
    QString stateText() const;
    PlayerModel& model() { return services_.model; }
    LearningModel& learning() { return services_.model.learning(); }

protected:
    bool recording() const override;
    void layoutPass() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* toolButton(const char* name, const QString& caption, const QString& toolTip,
                            QStyle::StandardPixmap picture, double left);
    void makeMenus();
    void makePlayerArea();
    QWidget* makeTools();
    void fitPlayerArea();
    void makePositionSlider();
    void makeKeys();
    void seekToSlider();
    void showLoop();
    void showPlayState();
    void showPosition();

    PlayerWindowServices services_;
    QToolButton* backButton_;
    QToolButton* openButton_;
    QToolButton* playButton_;
    QToolButton* stopButton_;
    QToolButton* pauseButton_;
    QToolButton* reverseButton_;
    QToolButton* forwardButton_;
    QWidget* playerArea_;
    QSlider* positionSlider_;
    QLabel* timeLabel_;
    QLabel* backPicture_;
    LearningBar* learningBar_;
    WaveformStrip* waveform_;
    TranscriptPane* transcript_;
    DrillPanel* drills_;
    ShadowingPanel* shadowing_;
    BookmarksPanel* bookmarks_;
};

} // namespace quillora
