#pragma once

#include "recording/ui/program_window.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace quillora {

class Dialogs;
class MediaPlayer;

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
    // The menus.
    std::function<void()> showSchedule;
    std::function<void()> showSettings;
    std::function<void()> showShutdownTimer;
    std::function<void()> showHelp;
    std::function<void()> openMakerHomePage;
    std::function<void()> showAbout;
};

// The player window: plays recordings with the media player control, with a transport tool bar, the
// play state in the status bar and the position under the tool bar.
class PlayerWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit PlayerWindow(PlayerWindowServices services);

    // The main window's "打开": the file set as the player's media, played, the window shown.
    void openAndPlay(const QString& file);
    // "打开" in this window: WAV files only.
    void openRecording();
    // "返回": playing stopped, this window hidden, the main window shown.
    void backToRadio();
    QString stateText() const;

protected:
    bool recording() const override;
    void layoutPass() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* toolButton(const char* name, const QString& caption, const QString& toolTip,
                            QStyle::StandardPixmap picture, double left);
    void makeMenus();
    void makePlayerArea();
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
    // The media before the one being opened: a file that fails to open leaves the player on it.
    QString previousMedia_;
    QString openingMedia_;
};

} // namespace quillora
