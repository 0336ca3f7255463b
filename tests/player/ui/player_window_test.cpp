#include "platform/fakes/fakes.h"
#include "player/ui/player_window.h"
#include "recording/core/engine.h"
#include "recording/core/exit_sequence.h"
#include "recording/ui/recorder_window.h"
#include "support/wait.h"
#include "support/widgets.h"
#include "ui/twips.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::child;

namespace {

// The player's menu commands, each noting its call.
MenuCommands menusCalling(QStringList& calls) {
    const auto note = [&calls](const char* what) { return [&calls, what] { calls << what; }; };
    MenuCommands menus;
    menus.showSchedule = note("schedule");
    menus.showSettings = note("settings");
    menus.showShutdownTimer = note("shutdown");
    menus.showHelp = note("help");
    menus.openMakerHomePage = note("home page");
    menus.showAbout = note("about");
    return menus;
}

class PlayerWindowTest : public ::testing::Test {
protected:
    PlayerWindowTest() {
        writeFile("earlier.wav");
        writeFile("next.wav");
        window = new PlayerWindow(PlayerWindowServices{
            programExitServices(*fake.session, *fake.dialogs, exit), *fake.mediaPlayer,
            *fake.dialogs, folder.filePath("录音文件"), pxSize(4890, 5235),
            [this] { return recorderRecording; }, [this] { calls << "stop listening"; },
            [this](QWidget* player) { trayWindow = player; }, [this] { calls << "launcher"; },
            [this] { calls << "to tray"; }, [this] { calls << "centre main"; },
            [this] { calls << "show main"; }, menusCalling(calls)});
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    ~PlayerWindowTest() override { delete window.data(); }

    void writeFile(const char* name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    QToolButton* button(const char* name) { return child<QToolButton>(window, name); }
    int panelWidth(int panel) {
        return child<QLabel>(window, QStringLiteral("StatusBar1Panel%1").arg(panel).toUtf8())
            ->width();
    }

    QTemporaryDir folder;
    fakes::FakePlatform fake;
    RecordingSettings settings;
    Engine engine{*fake.mci, *fake.dialogs, settings};
    ExitSequence exit{settings, engine, *fake.settings, *fake.process};
    bool recorderRecording = false;
    QWidget* trayWindow = nullptr;
    QStringList calls;
    QPointer<PlayerWindow> window;
};

} // namespace

TEST_F(PlayerWindowTest, LoadTakesTheMainWindowsSizeStopsListeningAndTakesTheTraySlot) {
    EXPECT_EQ(window->size(), pxSize(4890, 5235));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("播放录音_岚舟网络收音机"));
    EXPECT_EQ(trayWindow, window);
    EXPECT_EQ(calls.mid(0, 3), (QStringList{"stop listening", "launcher", "centre main"}));
    EXPECT_EQ(child<QLabel>(window, "StatusBar1Panel1")->text(), QStringLiteral("播放器:"));
    EXPECT_EQ(child<QWidget>(window, "WindowsMediaPlayer1")->y(),
              button("cmdOpen")->height() + px(20));
    const struct {
        const char* name;
        const char* caption;
        const char* toolTip;
    } buttons[] = {
        {"cmdBack", "返回", "返回收音机"},        {"cmdOpen", "打开", "打开录音文件"},
        {"cmdPlay", "播放", "录音回放"},          {"cmdStop", "停止", "停止播放"},
        {"cmdPause", "暂停", "暂停播放"},         {"cmdFastReverse", "快退", "进快速倒退"},
        {"cmdFastForward", "快进", "快速前进"},   {"cmdmore", "更多", "更多电台"},
        {"cmdgoback", "还原", "恢复初始窗口大小"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(button(b.name)->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button(b.name)->toolTip(), QString::fromUtf8(b.toolTip)) << b.name;
    }
    EXPECT_EQ(button("cmdFastForward")->x(), px(6 * 4890 / 8.0));
}

TEST_F(PlayerWindowTest, TransportButtonsCallTheControlAndItsStatesShowInPanelTwo) {
    for (const char* name : {"cmdPlay", "cmdPause", "cmdStop", "cmdFastForward", "cmdFastReverse"})
        button(name)->click();
    EXPECT_EQ(fake.mediaPlayer->calls,
              (QStringList{"play", "pause", "stop", "fastForward", "fastReverse"}));

    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    EXPECT_EQ(window->stateText(), QStringLiteral("正在播放"));
    fake.mediaPlayer->changeState(MediaPlayer::MediaEnded); // the panel keeps its text
    EXPECT_EQ(window->stateText(), QStringLiteral("正在播放"));
    fake.mediaPlayer->changeState(MediaPlayer::Stopped);
    EXPECT_EQ(window->stateText(), QStringLiteral("停止"));
}

TEST_F(PlayerWindowTest, OpenAsksForWaveFilesAndCancelChangesNothing) {
    window->openAndPlay(folder.filePath("earlier.wav"));
    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    fake.mediaPlayer->calls.clear();

    button("cmdOpen")->click(); // cancelled
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    EXPECT_EQ(fake.dialogs->shown.front().file.title, QStringLiteral("打开录音文件"));
    EXPECT_EQ(fake.dialogs->shown.front().file.filter, QStringLiteral("*.wav|*.wav;"));
    EXPECT_EQ(fake.dialogs->shown.front().file.folder, folder.filePath("录音文件"));
    EXPECT_TRUE(fake.mediaPlayer->calls.isEmpty());
    EXPECT_EQ(fake.mediaPlayer->url(), folder.filePath("earlier.wav"));
    EXPECT_EQ(window->stateText(), QStringLiteral("正在播放"));

    fake.dialogs->fileAnswers = {folder.filePath("next.wav")};
    child<QAction>(window, "mnuopen")->trigger();
    EXPECT_EQ(fake.mediaPlayer->calls, (QStringList{"URL " + folder.filePath("next.wav"), "play"}));
}

TEST_F(PlayerWindowTest, AFileThatCannotBeOpenedIsSaidByNameAndThePlayerKeepsItsMedia) {
    window->openAndPlay(folder.filePath("earlier.wav"));

    fake.dialogs->fileAnswers = {folder.filePath("gone.wav")};
    button("cmdOpen")->click();
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains("gone.wav"));
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains(QStringLiteral("文件不存在")));
    EXPECT_EQ(fake.mediaPlayer->url(), folder.filePath("earlier.wav"));

    fake.mediaPlayer->failToOpen(folder.filePath("next.wav"),
                                 QStringLiteral("Could not determine type of stream."));
    fake.dialogs->fileAnswers = {folder.filePath("next.wav")};
    button("cmdOpen")->click();
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 2);
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains("next.wav"));
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains("Could not determine type"));
    EXPECT_EQ(fake.mediaPlayer->url(), folder.filePath("earlier.wav"));
}

TEST_F(PlayerWindowTest, BackAndItsPictureStopHideAndShowTheMainWindow) {
    window->show();
    button("cmdBack")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fake.mediaPlayer->calls, QStringList{"stop"});
    EXPECT_TRUE(calls.endsWith("show main"));

    window->show();
    QLabel* picture = child<QLabel>(window, "Image1");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fake.mediaPlayer->calls, (QStringList{"stop", "stop"}));
}

TEST_F(PlayerWindowTest, ViewsAndMenus) {
    window->show();
    button("cmdmore")->click();
    EXPECT_EQ(window->width(), px(10455));
    EXPECT_EQ(panelWidth(1), px(836.4));
    EXPECT_EQ(panelWidth(2), px(1045.5));
    EXPECT_EQ(child<QWidget>(window, "WindowsMediaPlayer1")->width(), window->width());
    button("cmdgoback")->click();
    EXPECT_EQ(window->width(), px(5040));
    EXPECT_EQ(panelWidth(1), px(756));
    EXPECT_EQ(panelWidth(2), px(1058.4));

    calls.clear();
    for (const char* item :
         {"mnuShouting", "MnuRecord", "mnuGuanji", "mnuhelpcontent", "mnu_website", "mnu_about"})
        child<QAction>(window, item)->trigger();
    EXPECT_EQ(calls,
              (QStringList{"schedule", "settings", "shutdown", "help", "home page", "about"}));
}

TEST_F(PlayerWindowTest, ClosingAsksWhileTheRecorderRecordsThenEndsTheProgram) {
    window->show();
    recorderRecording = true;
    fake.dialogs->questionAnswers = {false, true};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(fake.process->ends, 0);
    child<QAction>(window, "mnuExit")->trigger();
    EXPECT_EQ(fake.dialogs->shown.size(), 2);
    EXPECT_EQ(fake.dialogs->shown.front().text, QStringLiteral("正在录音，您确定要关闭吗？"));
    EXPECT_EQ(fake.process->ends, 1);
    EXPECT_EQ(fake.settings->values.size(), 5); // the settings were saved on the way
}
