// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/learning_model.h"
#include "ui/menu_commands.h"
#include "ui/program_window.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace quillora {

class Dialogs;
class LearningBar;
class MediaPlayer;
class SentenceFinder;
class SettingsStore;
class WaveformStrip;

// What the player window uses of the rest of the program.
struct PlayerWindowServices {
    ProgramExitServices exit;
    MediaPlayer& player;
    Dialogs& dialogs;
    QString recordingsFolder;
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
    // Where the listener stopped in each recording is kept here.
    SettingsStore& settings;
    // The recordings' sentence maps are cached in this folder.
    QString analysisCacheFolder;
};

// The player window: plays recordings with the media player control, with a transport tool bar, the
// play state in the status bar and the position under the tool bar.
class PlayerWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit PlayerWindow(PlayerWindowServices services);
    ~PlayerWindow() override;

    // The main window's "打开": the file set as the player's media, played, the window shown.
    void openAndPlay(const QString& file);
    // "打开" in this window: WAV files only.
    void openRecording();
    // "返回": playing stopped, this window hidden, the main window shown.
    void backToRadio();
    QString stateText() const;
    LearningModel& learning() { return learning_; }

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
    void makePositionSlider();
    void makeKeys();
    void seekToSlider();
    void playOrPause();
    void analyseLoadedMedia();
    void takeSoundMap(const QString& file, const SoundMap& map);
    void rememberPosition();
    void offerRememberedPosition(const QString& file);
    void showLoop();
    void setMedia(const QString& file);
    void showPlayState();
    void showPosition();
    void reportFailure(const QString& file, const QString& reason);
    void mediaFailed(const QString& reason);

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
    LearningModel learning_;
    PositionMemory positions_;
    SentenceFinder* finder_;
    LearningBar* learningBar_;
    WaveformStrip* waveform_;
    // The media before the one being opened: a file that fails to open leaves the player on it.
    QString previousMedia_;
    QString openingMedia_;
};

} // namespace quillora
