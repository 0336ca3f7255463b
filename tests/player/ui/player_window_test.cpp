// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/recording_formats.h"
#include "player/ui/player_window.h"
#include "player/ui/waveform_strip.h"
#include "recording/core/capture_control.h"
#include "recording/core/exit_sequence.h"
#include "recording/core/user_asker.h"
#include "recording/ui/recorder_window.h"
#include "skin/ui/skinner.h"
#include "support/fakes.h"
#include "support/wait.h"
#include "support/widgets.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::child;

namespace {

// The player's menu commands, each noting its call.
MenuCommands menusCalling(QStringList& calls) {
    // Each command appends one fixed word to calls; the inner lambda holds calls by reference, so
    // the list must outlive the returned commands, as the fixture's member does.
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

// Each test gets a new window over fakes, with two small files in a temporary folder to open; the
// fixture owns every service the window is given.
class PlayerWindowTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so every service exists by the time makeWindow
    // hands them to the window.
    PlayerWindowTest() {
        writeFile("earlier.wav");
        writeFile("next.wav");
        window = makeWindow();
    }
    // The window frees itself when closed, so window may already be null here, and deleting a null
    // pointer does nothing.
    ~PlayerWindowTest() override { delete window.data(); }

    // The services are passed in a fixed positional order; the lambdas capture this, so
    // recorderRecording is read when the window asks rather than when it is built, and each window
    // request is noted as a word in calls.
    PlayerWindow* makeWindow() {
        auto* made = new PlayerWindow(PlayerWindowServices{
            programExitServices(*fake.session, *fake.dialogs, exit), model, *fake.mediaPlayer,
            pxSize(4890, 5235), [this] { return recorderRecording; },
            [this] { calls << "stop listening"; }, [this](QWidget* player) { trayWindow = player; },
            [this] { calls << "launcher"; }, [this] { calls << "to tray"; },
            [this] { calls << "centre main"; }, [this] { calls << "show main"; },
            menusCalling(calls)});
        // Closing the window deletes it, which the QPointer in window notices by becoming null.
        made->setAttribute(Qt::WA_DeleteOnClose);
        return made;
    }
    // Opens through the model rather than the window's file box, so no dialog is shown.
    void openAndPlay(const char* name) { model.openAndPlay(folder.filePath(name)); }
    // Every box asked for so far has been answered, and its answer handled.
    void settle() {
        // The callback is queued behind the asker's pending boxes; once it has run, within 2000
        // ms, every earlier box has been answered and its answer handled.
        bool settled = false;
        asker.afterAnswers([&settled] { settled = true; });
        ASSERT_TRUE(test::waitUntil([&] { return settled; }, 2000));
    }

    // Only a four-byte header is written: the fake player never decodes the file, but it must
    // exist, since a missing file is reported as such.
    void writeFile(const char* name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    // Looks a tool button up by its object name under the window.
    QToolButton* button(const char* name) { return child<QToolButton>(window, name); }
    // The status bar panels are labels named StatusBar1Panel followed by the panel's number.
    int panelWidth(int panel) {
        return child<QLabel>(window, QStringLiteral("StatusBar1Panel%1").arg(panel).toUtf8())
            ->width();
    }

    // Members are constructed in this order, so the fakes exist before captureControl, exit, asker
    // and model take references to them.
    QTemporaryDir folder;
    QTemporaryDir cache;
    fakes::FakePlatform fake;
    RecordingSettings settings;
    CaptureControl captureControl{*fake.mci, settings};
    ExitSequence exit{settings, captureControl, *fake.settings, *fake.process};
    // Boxes are shown through the fake dialogs and answered from their queued answers; settle()
    // waits until those answers are handled.
    DeferredAsker asker{*fake.dialogs, QStringLiteral("问题"), QStringLiteral("消息")};
    // The recordings folder is a subfolder that is never created here; the open box is still
    // expected to start in it, while analysis, dictation and shadowing data go under the cache
    // folder.
    PlayerModel model{PlayerModelServices{.player = *fake.mediaPlayer,
                                          .voiceRecorder = *fake.voiceRecorder,
                                          .settings = *fake.settings,
                                          .asker = asker,
                                          .recordingsFolder = folder.filePath("录音文件"),
                                          .analysisCacheFolder = cache.path(),
                                          .dictationFolder = cache.filePath("dictation"),
                                          .shadowingFolder = cache.filePath("shadowing")}};
    // Read by the window through its services on each call; set to true to make closing ask first.
    bool recorderRecording = false;
    // Set by the tray callback while the window is built.
    QWidget* trayWindow = nullptr;
    QStringList calls;
    QPointer<PlayerWindow> window;
};

} // namespace

// Checks what building the window did: its size comes from the services, it takes the tray slot,
// and the first service calls come in a fixed order.
TEST_F(PlayerWindowTest, LoadTakesTheMainWindowsSizeStopsListeningAndTakesTheTraySlot) {
    EXPECT_EQ(window->size(), pxSize(4890, 5235));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("播放录音_岚舟网络收音机"));
    EXPECT_EQ(trayWindow, window);
    // Only the first three calls are compared, so any calls made later on do not matter.
    EXPECT_EQ(calls.mid(0, 3), (QStringList{"stop listening", "launcher", "centre main"}));
    EXPECT_EQ(child<QLabel>(window, "StatusBar1Panel1")->text(), QStringLiteral("播放器:"));
    // The media player widget sits under the row of buttons: its top is the open button's height
    // plus px(20).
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
    // Each button is found by its object name and must carry both its caption and its tooltip.
    for (const auto& b : buttons) {
        EXPECT_EQ(button(b.name)->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button(b.name)->toolTip(), QString::fromUtf8(b.toolTip)) << b.name;
    }
    // The fast-forward button is placed at six eighths of the window's starting width.
    EXPECT_EQ(button("cmdFastForward")->x(), px(6 * 4890 / 8.0));
}

// Each button makes exactly one call on the player, in the order clicked.
TEST_F(PlayerWindowTest, TransportButtonsCallTheControlAndItsStatesShowInPanelTwo) {
    for (const char* name : {"cmdPlay", "cmdPause", "cmdStop", "cmdFastForward", "cmdFastReverse"})
        button(name)->click();
    EXPECT_EQ(fake.mediaPlayer->calls,
              (QStringList{"play", "pause", "stop", "fastForward", "fastReverse"}));

    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    EXPECT_EQ(window->stateText(), QStringLiteral("正在播放"));
    // MediaEnded leaves panel two with the earlier state's text; Stopped then replaces it.
    fake.mediaPlayer->changeState(MediaPlayer::MediaEnded); // the panel keeps its text
    EXPECT_EQ(window->stateText(), QStringLiteral("正在播放"));
    fake.mediaPlayer->changeState(MediaPlayer::Stopped);
    EXPECT_EQ(window->stateText(), QStringLiteral("停止"));
}

// A cancelled open box must leave the loaded file, the player's calls and the state text as they
// were.
TEST_F(PlayerWindowTest, OpenAsksForAPlayableRecordingAndCancelChangesNothing) {
    openAndPlay("earlier.wav");
    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    fake.mediaPlayer->calls.clear();

    // No file answer is queued yet, so the fake dialog cancels this box.
    button("cmdOpen")->click(); // cancelled
    settle();
    // shown holds every box the fake dialogs displayed: one file box and nothing else.
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    EXPECT_EQ(fake.dialogs->shown.front().file.title, QStringLiteral("打开录音文件"));
    EXPECT_EQ(fake.dialogs->shown.front().file.filter, recordingFileFilter());
    EXPECT_EQ(fake.dialogs->shown.front().file.folder, folder.filePath("录音文件"));
    EXPECT_EQ(fake.mediaPlayer->calls, QStringList{});
    EXPECT_EQ(fake.mediaPlayer->url(), folder.filePath("earlier.wav"));
    EXPECT_EQ(window->stateText(), QStringLiteral("正在播放"));

    fake.dialogs->fileAnswers = {folder.filePath("next.wav")};
    // The menu action leads to the same file box as the button; the chosen file is loaded by URL,
    // then played.
    child<QAction>(window, "mnuopen")->trigger();
    settle();
    EXPECT_EQ(fake.mediaPlayer->calls, (QStringList{"URL " + folder.filePath("next.wav"), "play"}));
}

// Two ways to fail are checked: a missing file and one the player refuses; both messages name the
// file, and earlier.wav stays loaded.
TEST_F(PlayerWindowTest, AFileThatCannotBeOpenedIsSaidByNameAndThePlayerKeepsItsMedia) {
    openAndPlay("earlier.wav");

    fake.dialogs->fileAnswers = {folder.filePath("gone.wav")};
    button("cmdOpen")->click();
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains("gone.wav"));
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains(QStringLiteral("文件不存在")));
    EXPECT_EQ(fake.mediaPlayer->url(), folder.filePath("earlier.wav"));

    // next.wav exists, but the fake player is told to refuse it with this error, which the message
    // must pass on.
    fake.mediaPlayer->failToOpen(folder.filePath("next.wav"),
                                 QStringLiteral("Could not determine type of stream."));
    fake.dialogs->fileAnswers = {folder.filePath("next.wav")};
    button("cmdOpen")->click();
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 2);
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains("next.wav"));
    EXPECT_TRUE(fake.dialogs->messageTexts().last().contains("Could not determine type"));
    EXPECT_EQ(fake.mediaPlayer->url(), folder.filePath("earlier.wav"));
}

// Back stops the player, hides the window and asks for the main window; the picture does the same
// on a left-button release.
TEST_F(PlayerWindowTest, BackAndItsPictureStopHideAndShowTheMainWindow) {
    window->show();
    button("cmdBack")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fake.mediaPlayer->calls, QStringList{"stop"});
    EXPECT_TRUE(calls.endsWith("show main"));

    window->show();
    QLabel* picture = child<QLabel>(window, "Image1");
    // Only a release is sent, since the picture acts on the release alone.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);
    EXPECT_FALSE(window->isVisible());
    // The second stop shows the picture's path stopped the player as well.
    EXPECT_EQ(fake.mediaPlayer->calls, (QStringList{"stop", "stop"}));
}

// More widens the window and its panels, restore returns them, and the menu actions each reach
// their command.
TEST_F(PlayerWindowTest, ViewsAndMenus) {
    window->show();
    button("cmdmore")->click();
    EXPECT_EQ(window->width(), px(10455));
    // Panel widths follow the window's width: 836.4 and 1045.5 are 8% and 10% of 10455, while
    // 733.5 and 1026.9 are 15% and 21% of 4890.
    EXPECT_EQ(panelWidth(1), px(836.4));
    EXPECT_EQ(panelWidth(2), px(1045.5));
    // Once widened, the media player widget spans the whole window.
    EXPECT_EQ(child<QWidget>(window, "WindowsMediaPlayer1")->width(), window->width());
    button("cmdgoback")->click();
    EXPECT_EQ(window->width(), px(4890));
    EXPECT_EQ(panelWidth(1), px(733.5));
    EXPECT_EQ(panelWidth(2), px(1026.9));

    calls.clear();
    // Each menu item's object name maps to one command, in the same order as the expected words.
    for (const char* item :
         {"mnuShouting", "MnuRecord", "mnuGuanji", "mnuhelpcontent", "mnu_website", "mnu_about"})
        child<QAction>(window, item)->trigger();
    EXPECT_EQ(calls,
              (QStringList{"schedule", "settings", "shutdown", "help", "home page", "about"}));
}

// While the recorder records, closing asks first; the first refusal keeps the window, and the Exit
// menu, answered yes, ends the program.
TEST_F(PlayerWindowTest, ClosingAsksWhileTheRecorderRecordsThenEndsTheProgram) {
    window->show();
    recorderRecording = true;
    // Answers are used in order: no for the close, yes for Exit.
    fake.dialogs->questionAnswers = {false, true};
    // close() returns false because the close was refused.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(fake.process->ends, 0);
    child<QAction>(window, "mnuExit")->trigger();
    // One question per attempt; the front one is the question asked on close.
    EXPECT_EQ(fake.dialogs->shown.size(), 2);
    EXPECT_EQ(fake.dialogs->shown.front().text, QStringLiteral("正在录音，您确定要关闭吗？"));
    EXPECT_EQ(fake.process->ends, 1);
    EXPECT_EQ(fake.settings->values.size(), 6); // the settings were saved on the way
}

// A click in the groove jumps to that point instead of stepping a page, and each arrow key steps
// 5000 ms.
TEST_F(PlayerWindowTest, ThePositionSliderSeeksOnAClickInItsGrooveAndWithTheArrowKeys) {
    window->show();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->setDuration(100000);
    fake.mediaPlayer->reachPosition(20000);
    auto* slider = child<QSlider>(window, "positionSlider");
    fake.mediaPlayer->calls.clear();
    // Three quarters of the width on a 100000 ms recording is about 75000 ms; the tolerance of
    // 5000 allows for the slider's margins.
    const QPointF threeQuarters(slider->width() * 3 / 4, slider->height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, threeQuarters, slider->mapToGlobal(threeQuarters), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &click);
    }
    // Press and release together make exactly one seek.
    ASSERT_EQ(fake.mediaPlayer->calls.size(), 1);
    // The call reads "position N"; the second space-separated section is the time in ms.
    const qint64 clicked = fake.mediaPlayer->calls.front().section(' ', 1).toLongLong();
    EXPECT_NEAR(static_cast<double>(clicked), 75000, 5000)
        << "the position goes where the groove was clicked";

    fake.mediaPlayer->calls.clear();
    slider->setFocus();
    // Each arrow steps 5000 ms from the last seek: right to clicked + 5000, then left twice to
    // clicked - 5000.
    for (const int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &press);
    }
    EXPECT_EQ(fake.mediaPlayer->calls,
              (QStringList{QStringLiteral("position %1").arg(clicked + 5000),
                           QStringLiteral("position %1").arg(clicked),
                           QStringLiteral("position %1").arg(clicked - 5000)}));
}

// The learning bar's buttons are found by accessible name and caption together, and each box's
// items are checked in order.
TEST_F(PlayerWindowTest, TheLearningBarCarriesItsCaptionsAndItsChoices) {
    for (const char* caption : {"上一句", "下一句", "重复本句", "A点", "B点", "取消复读"}) {
        const auto found = window->findChildren<QToolButton*>();
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](QToolButton* b) {
            return b->accessibleName() == QString::fromUtf8(caption) &&
                   b->text() == QString::fromUtf8(caption);
        })) << caption;
    }
    const struct {
        const char* name;
        const char* caption;
        QStringList items;
    } boxes[] = {
        {"speedBox", "语速", {"0.5", "0.6", "0.7", "0.75", "0.8", "0.9", "1", "1.25", "1.5"}},
        {"loopGapBox", "间隔", {"0 秒", "1 秒", "2 秒", "3 秒", "5 秒"}},
        {"loopCountBox", "次数", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "∞"}}};
    for (const auto& b : boxes) {
        auto* box = child<QComboBox>(window, b.name);
        EXPECT_EQ(box->accessibleName(), QString::fromUtf8(b.caption));
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, b.items) << b.name;
    }
    EXPECT_EQ(child<QComboBox>(window, "speedBox")->currentText(), QStringLiteral("1"));
    child<QComboBox>(window, "speedBox")->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so it is emitted as a user's choice would be;
    // item 0 sets the rate to 0.5.
    Q_EMIT child<QComboBox>(window, "speedBox")->activated(0);
    EXPECT_DOUBLE_EQ(fake.mediaPlayer->rate(), 0.5);
    // Without a sound map there is no sentence to step to.
    EXPECT_FALSE(child<QToolButton>(window, "nextSentence")->isEnabled()) << "no sentences yet";
}

// The position reached in a file is remembered when another is opened; reopening the file asks,
// and a yes seeks there before playing.
TEST_F(PlayerWindowTest, ARememberedPositionIsOfferedWhenTheFileIsOpenedAgain) {
    openAndPlay("earlier.wav");
    // The fake reports the file loaded at 600000 ms; the question comes only after loading, hence
    // the second finishLoading below.
    fake.mediaPlayer->finishLoading(600000);
    fake.mediaPlayer->reachPosition(125000);
    openAndPlay("next.wav");
    fake.mediaPlayer->calls.clear();
    fake.dialogs->questionAnswers = {true};
    openAndPlay("earlier.wav");
    fake.mediaPlayer->finishLoading(600000);
    settle();
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    // 125000 ms is shown as 2:05, minutes and seconds.
    EXPECT_TRUE(fake.dialogs->shown.front().text.contains(QStringLiteral("2:05")));
    EXPECT_EQ(fake.mediaPlayer->calls,
              (QStringList{"URL " + folder.filePath("earlier.wav"), "position 125000", "play"}));
}

// Keys without modifiers act on the sound map's sentences, here 0–1500, 2000–3500 and 4000–6000
// ms.
TEST_F(PlayerWindowTest, TheLearnersKeys) {
    window->show();
    openAndPlay("earlier.wav");
    SoundMap map;
    map.sentences = {{0, 1500}, {2000, 3500}, {4000, 6000}};
    window->learning().setSoundMap(map);
    fake.mediaPlayer->setDuration(6000);
    // Fires the shortcut bound to the key as Qt would; a key with no shortcut goes to the window
    // as a key event.
    const auto press = [&](int key) {
        for (QShortcut* shortcut : window->findChildren<QShortcut*>())
            if (shortcut->key() == QKeySequence(key)) {
                Q_EMIT shortcut->activated();
                return;
            }
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    const auto lastCall = [&] { return fake.mediaPlayer->calls.last(); };
    fake.mediaPlayer->reachPosition(2500);
    // At 2500 ms, inside the sentence from 2000, Right seeks to the next start, 4000, and plays.
    press(Qt::Key_Right);
    EXPECT_EQ(lastCall(), QStringLiteral("play"));
    EXPECT_EQ(fake.mediaPlayer->position(), 4000);
    // Left from 4000 goes back to the previous sentence's start, 2000.
    press(Qt::Key_Left);
    EXPECT_EQ(fake.mediaPlayer->position(), 2000);
    fake.mediaPlayer->reachPosition(3000);
    // R at 3000 repeats the sentence holding it, from 2000.
    press(Qt::Key_R);
    EXPECT_EQ(fake.mediaPlayer->position(), 2000);

    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    // Space chooses by state: pause while Playing, play while Paused.
    press(Qt::Key_Space);
    EXPECT_EQ(lastCall(), QStringLiteral("pause"));
    fake.mediaPlayer->changeState(MediaPlayer::Paused);
    press(Qt::Key_Space);
    EXPECT_EQ(lastCall(), QStringLiteral("play"));

    // The bracket keys step the speed box one item down or up, from 1 to 0.9 and back, and the
    // rate follows.
    press(Qt::Key_BracketLeft);
    EXPECT_DOUBLE_EQ(fake.mediaPlayer->rate(), 0.9);
    EXPECT_EQ(child<QComboBox>(window, "speedBox")->currentText(), QStringLiteral("0.9"));
    press(Qt::Key_BracketRight);
    EXPECT_DOUBLE_EQ(fake.mediaPlayer->rate(), 1.0);

    fake.mediaPlayer->reachPosition(1200);
    // A at 1200 and B at 3400 ms; panel three shows the loop in tenths of a second.
    press(Qt::Key_A);
    fake.mediaPlayer->reachPosition(3400);
    press(Qt::Key_B);
    EXPECT_EQ(child<QLabel>(window, "StatusBar1Panel3")->text(),
              QStringLiteral("复读 A 0:01.2 – B 0:03.4"));
    // Escape clears the loop, and panel three with it.
    press(Qt::Key_Escape);
    EXPECT_TRUE(child<QLabel>(window, "StatusBar1Panel3")->text().isEmpty());
}

// The shortest pause box recomputes the sentences from the same levels and keeps its choice for
// the next window.
TEST_F(PlayerWindowTest, TheShortestPauseBoxFindsTheSentencesAgainAndIsRemembered) {
    auto* box = child<QComboBox>(window, "shortestPauseBox");
    EXPECT_EQ(box->accessibleName(), QStringLiteral("停顿长度"));
    const auto labels = window->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->buddy() == box && label->text() == QStringLiteral("停顿长度");
    }));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{"0.15 秒", "0.2 秒", "0.25 秒", "0.3 秒", "0.4 秒", "0.5 秒",
                                  "0.6 秒", "0.8 秒", "1 秒"}));
    EXPECT_EQ(box->currentText(), QStringLiteral("0.3 秒"));

    // Half a second of silence, a second of speech, a 0.2 s pause, another second, silence.
    QVector<float> levels(50, -70.0F);
    // With 50 entries making half a second, each entry is 10 ms, so the 20 quiet entries in the
    // middle make a 200 ms pause, under the starting 0.3 s.
    levels += QVector<float>(100, -20.0F);
    levels += QVector<float>(20, -70.0F);
    levels += QVector<float>(100, -20.0F);
    levels += QVector<float>(50, -70.0F);
    openAndPlay("earlier.wav");
    window->learning().setSoundMap(SoundMap::of(levels, PauseRules{}));
    EXPECT_EQ(window->learning().soundMap().sentences.size(), 1);
    // Item 0 is 0.15 s, shorter than the 200 ms pause, so the speech now splits into two
    // sentences.
    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);
    EXPECT_EQ(window->learning().soundMap().sentences.size(), 2);

    // Rebuilding the window over the same fake settings shows that the choice was stored there.
    delete window.data();
    window = makeWindow();
    EXPECT_EQ(child<QComboBox>(window, "shortestPauseBox")->currentText(),
              QStringLiteral("0.15 秒"));
    EXPECT_EQ(window->learning().shortestPauseMs(), 150);
}

// A press and release at one point seek there; a press, move and release set the loop from the
// press's time to the release's.
TEST_F(PlayerWindowTest, AClickOnTheWaveformPlaysFromThereAndADragRepeatsTheRange) {
    window->show();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->setDuration(60000);
    auto* strip = child<WaveformStrip>(window, "waveformStrip");
    // Sends a mouse event at x, halfway down the strip; the left button is held on every event but
    // the release.
    const auto mouse = [&](QEvent::Type type, int x) {
        const QPointF at(x, strip->height() / 2);
        QMouseEvent event(type, at, strip->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &event);
    };
    fake.mediaPlayer->calls.clear();
    mouse(QEvent::MouseButtonPress, strip->width() / 2);
    mouse(QEvent::MouseButtonRelease, strip->width() / 2);
    EXPECT_EQ(fake.mediaPlayer->calls,
              QStringList{QStringLiteral("position %1").arg(strip->timeAt(strip->width() / 2))});
    mouse(QEvent::MouseButtonPress, 20);
    mouse(QEvent::MouseMove, 80);
    mouse(QEvent::MouseButtonRelease, 80);
    EXPECT_EQ(window->learning().loopStart(), strip->timeAt(20));
    EXPECT_EQ(window->learning().loopEnd(), strip->timeAt(80));
}

// An .lrc file with the recording's base name gives one line per cue; the pane shows only when
// there is a transcript.
TEST_F(PlayerWindowTest, TheTranscriptPaneShowsALinePerCueFollowsThePlayingAndHidesTheText) {
    window->show();
    auto* pane = child<QWidget>(window, "transcriptPane");
    EXPECT_FALSE(pane->isVisible()) << "no transcript, no pane";
    QFile lyrics(folder.filePath("earlier.lrc"));
    ASSERT_TRUE(lyrics.open(QIODevice::WriteOnly));
    // The cue starts 1.00, 4.50 and 9.00 s become 1000, 4500 and 9000 ms.
    lyrics.write("[00:01.00]First line.\n[00:04.50]Second line.\n[00:09.00]Third line.\n");
    lyrics.close();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->finishLoading(12000);
    auto* lines = child<QListWidget>(window, "transcriptLines");
    ASSERT_TRUE(pane->isVisible());
    ASSERT_EQ(lines->count(), 3);
    EXPECT_EQ(lines->item(1)->text(), QStringLiteral("Second line."));
    EXPECT_FALSE(child<QLabel>(window, "transcriptNote")->isVisible());

    // 9500 ms falls in the third cue, from 9000, so row 2 becomes current and selected.
    fake.mediaPlayer->reachPosition(9500);
    EXPECT_EQ(lines->currentRow(), 2);
    EXPECT_TRUE(lines->item(2)->isSelected());
    fake.mediaPlayer->calls.clear();
    // A click at the second line's centre seeks to its start, 4500 ms, and makes it current.
    const QRect second = lines->visualItemRect(lines->item(1));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(
            type, second.center(), lines->viewport()->mapToGlobal(second.center()), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lines->viewport(), &click);
    }
    EXPECT_EQ(fake.mediaPlayer->calls.first(), QStringLiteral("position 4500"));
    EXPECT_EQ(lines->currentRow(), 1);

    // H hides the lines and checks the box; clicking the box shows them again and clears the
    // model's flag.
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::Key_H))
            Q_EMIT shortcut->activated();
    EXPECT_FALSE(lines->isVisible()) << "隐藏原文 by its key";
    EXPECT_TRUE(child<QCheckBox>(window, "hideTextBox")->isChecked());
    child<QCheckBox>(window, "hideTextBox")->click();
    EXPECT_TRUE(lines->isVisible());
    EXPECT_FALSE(model.textHidden());
}

// The skin's style, which the program's windows wear, steps a page on a click in the groove.
TEST_F(PlayerWindowTest, AClickInTheSlidersGrooveThenADragMovesTheHandleAndThePosition) {
    // The skin is applied before the window shows, so the slider uses the skin's style.
    Skinner skin;
    ASSERT_EQ(skin.skinWindow(window), 1);
    window->show();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->setDuration(100000);
    auto* slider = child<QSlider>(window, "positionSlider");
    // share is a fraction of the slider's width.
    const auto mouse = [&](QEvent::Type type, double share) {
        const QPointF at(slider->width() * share, slider->height() / 2);
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    };
    // Pressing at a quarter lands in the groove; the moves drag the handle to three quarters, and
    // the player is checked after the release.
    mouse(QEvent::MouseButtonPress, 0.25);
    mouse(QEvent::MouseMove, 0.5);
    mouse(QEvent::MouseMove, 0.75);
    EXPECT_NEAR(slider->sliderPosition(), 75000, 5000) << "the handle follows the drag";
    mouse(QEvent::MouseButtonRelease, 0.75);
    EXPECT_NEAR(static_cast<double>(fake.mediaPlayer->position()), 75000, 5000);
    EXPECT_NEAR(slider->value(), 75000, 5000);
}

// Qt names a combo box by its current text for a screen reader; the label it is the buddy of
// gives the name the reader says with it.
TEST_F(PlayerWindowTest, TheLearningBarsBoxesAreLabelledForAScreenReader) {
    window->show();
    // Each box must report exactly one label relation whose name equals its own accessible name,
    // and that name must not be empty.
    for (const char* name : {"speedBox", "loopGapBox", "loopCountBox", "shortestPauseBox"}) {
        auto* box = child<QComboBox>(window, name);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(read, nullptr) << name;
        const auto labels = read->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << name;
        EXPECT_EQ(labels.front().first->text(QAccessible::Name), box->accessibleName()) << name;
        EXPECT_FALSE(box->accessibleName().isEmpty()) << name;
    }
}

// With stop after each sentence and a count of 1, the drill waits at each sentence's end until
// Continue or Return.
TEST_F(PlayerWindowTest, TheSentenceDrillWaitsAfterEachSentenceUntilContinueOrEnter) {
    window->show();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->finishLoading(9000);
    SoundMap map;
    map.sentences = {{500, 2000}, {2600, 4000}, {4500, 9000}};
    window->learning().setSoundMap(map);
    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    auto* drill = child<QToolButton>(window, "sentenceDrill");
    auto* goOn = child<QToolButton>(window, "continueDrill");
    auto* count = child<QComboBox>(window, "loopCountBox");
    // A count of 1 makes each sentence play once before the wait.
    count->setCurrentIndex(count->findText(QStringLiteral("1")));
    child<QCheckBox>(window, "stopAfterEachBox")->click();
    // Continue stays disabled until the drill runs.
    EXPECT_FALSE(goOn->isEnabled());
    drill->click();
    EXPECT_TRUE(drill->isChecked());
    EXPECT_TRUE(goOn->isEnabled());
    // 2000 ms is the first sentence's end, 500–2000, where the drill stops to wait.
    fake.mediaPlayer->reachPosition(2000);
    EXPECT_TRUE(model.drill().waiting()) << "waits after the sentence";
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::Key_Return))
            Q_EMIT shortcut->activated();
    // Return moves on to sentence 1 and seeks to its start, 2600.
    EXPECT_EQ(model.drill().sentence(), 1);
    EXPECT_EQ(fake.mediaPlayer->position(), 2600);
    EXPECT_FALSE(model.drill().waiting());
    // A second click on the checked button ends the drill.
    drill->click();
    EXPECT_FALSE(model.drill().active());
}

// The dictation line belongs to the current cue, keeps what was typed for each sentence, and the
// check compares word by word.
TEST_F(PlayerWindowTest, DictationIsTypedPerSentenceAndCheckedWordByWord) {
    window->show();
    QFile lyrics(folder.filePath("earlier.lrc"));
    ASSERT_TRUE(lyrics.open(QIODevice::WriteOnly));
    lyrics.write("[00:01.00]The quick brown fox.\n[00:04.00]Jumps over it.\n");
    lyrics.close();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->finishLoading(8000);
    // 1500 ms falls in the first cue, from 1000 up to the next at 4000.
    fake.mediaPlayer->reachPosition(1500);
    auto* input = child<QLineEdit>(window, "dictationInput");
    ASSERT_TRUE(input->isEnabled());
    input->setFocus();
    for (const QChar letter : QStringLiteral("the quick brown box")) {
        // Each event carries only text, with key 0, so the line edit inserts the character as if
        // typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(input, &press);
    }
    EXPECT_EQ(model.dictation().typed(0), QStringLiteral("the quick brown box"));
    child<QToolButton>(window, "checkDictation")->click();
    const QString shown = child<QLabel>(window, "dictationComparison")->text();
    // The wrong word is struck through in red and the right one is shown; 3 of 4 words right gives
    // 75%.
    EXPECT_TRUE(shown.contains(QStringLiteral("<s style='color:#b00'>box</s>")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("fox"))) << shown.toStdString();
    EXPECT_EQ(child<QLabel>(window, "dictationScore")->text(),
              QStringLiteral("得分 75%（3/4 词）"));

    // 4500 ms is in the second cue, whose line starts empty; going back to 1200 brings sentence
    // 0's text back.
    fake.mediaPlayer->reachPosition(4500);
    EXPECT_TRUE(input->text().isEmpty()) << "the next sentence has its own line";
    fake.mediaPlayer->reachPosition(1200);
    EXPECT_EQ(input->text(), QStringLiteral("the quick brown box"));
}

// Shift with the arrows steps the position by 5 s, Ctrl moves A and Alt moves B by a tenth of a
// second; none goes past the recording's ends, nor brings B closer to A than the shortest loop.
TEST_F(PlayerWindowTest, TheKeysStepFiveSecondsAndNudgeAAndBWithinTheRecording) {
    // The window must be active for keyClick's shortcuts to reach it.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    openAndPlay("earlier.wav");
    // A 60000 ms recording bounds the steps below.
    fake.mediaPlayer->finishLoading(60000);
    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    const struct {
        const char* what;
        qint64 from;
        Qt::Key key;
        qint64 to;
    } steps[] = {
        {"forward", 20000, Qt::Key_Right, 25000},
        {"back", 20000, Qt::Key_Left, 15000},
        {"back past the start", 3000, Qt::Key_Left, 0},
        {"forward past the end", 57000, Qt::Key_Right, 60000},
    };
    // Each step starts from a reached position and must make exactly one seek, held within 0 and
    // 60000.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        fake.mediaPlayer->reachPosition(s.from);
        fake.mediaPlayer->calls.clear();
        QTest::keyClick(window, s.key, Qt::ShiftModifier);
        EXPECT_EQ(fake.mediaPlayer->calls, QStringList{QStringLiteral("position %1").arg(s.to)});
    }

    // A moved plays the pass again from it; B moved lets it play on.
    const struct {
        const char* what;
        Span loop;
        Qt::KeyboardModifier modifier;
        Qt::Key key;
        Span nudged;
        QStringList calls;
    } nudges[] = {
        {"A later",
         {1000, 5000},
         Qt::ControlModifier,
         Qt::Key_Right,
         {1100, 5000},
         {"position 1100"}},
        {"A earlier",
         {1000, 5000},
         Qt::ControlModifier,
         Qt::Key_Left,
         {900, 5000},
         {"position 900"}},
        {"A at the start", {0, 5000}, Qt::ControlModifier, Qt::Key_Left, {0, 5000}, {}},
        {"A up to B",
         {4750, 5000},
         Qt::ControlModifier,
         Qt::Key_Right,
         {4800, 5000},
         {"position 4800"}},
        {"B later", {1000, 5000}, Qt::AltModifier, Qt::Key_Right, {1000, 5100}, {}},
        {"B earlier", {1000, 5000}, Qt::AltModifier, Qt::Key_Left, {1000, 4900}, {}},
        {"B at the end", {1000, 60000}, Qt::AltModifier, Qt::Key_Right, {1000, 60000}, {}},
        {"B down to A", {1000, 1250}, Qt::AltModifier, Qt::Key_Left, {1000, 1200}, {}},
    };
    // setLoop sets A and B directly; each nudge is 100 ms, moving A seeks to it while moving B
    // makes no call, A stays at 0 and B at 60000, and A and B stop 200 ms apart, as in 4750 to
    // 4800 and 1250 to 1200.
    for (const auto& n : nudges) {
        SCOPED_TRACE(n.what);
        window->learning().setLoop(n.loop.startMs, n.loop.endMs);
        fake.mediaPlayer->calls.clear();
        QTest::keyClick(window, n.key, n.modifier);
        EXPECT_EQ(window->learning().loopStart(), n.nudged.startMs);
        EXPECT_EQ(window->learning().loopEnd(), n.nudged.endMs);
        EXPECT_EQ(fake.mediaPlayer->calls, n.calls);
    }
    // After the last nudge the loop is 1000–1200 ms, shown in tenths.
    EXPECT_EQ(child<QLabel>(window, "StatusBar1Panel3")->text(),
              QStringLiteral("复读 A 0:01.0 – B 0:01.2"));
}

// 跟读 and 书签 sit in the player and act on the recording open.
TEST_F(PlayerWindowTest, ShadowingAndBookmarksWorkOnTheRecordingOpen) {
    // Shadowing is disabled until there are sentences; at 3000 ms the click picks the second
    // sentence, 2400–6000.
    window->show();
    auto* shadow = child<QToolButton>(window, "shadowSentence");
    auto* add = child<QToolButton>(window, "addBookmark");
    EXPECT_FALSE(shadow->isEnabled()) << "no recording, no sentences";
    openAndPlay("earlier.wav");
    fake.mediaPlayer->finishLoading(9000);
    SoundMap map;
    map.sentences = {{500, 2000}, {2400, 6000}};
    window->learning().setSoundMap(map);
    fake.mediaPlayer->reachPosition(3000);
    ASSERT_TRUE(shadow->isVisible());
    ASSERT_TRUE(shadow->isEnabled());
    shadow->click();
    fake.mediaPlayer->changeState(MediaPlayer::Playing);
    // Reaching 6000, the second sentence's end, starts the voice recorder in a folder named after
    // the recording.
    fake.mediaPlayer->reachPosition(6000);
    ASSERT_EQ(fake.voiceRecorder->calls.size(), 1);
    EXPECT_TRUE(fake.voiceRecorder->calls.front().startsWith(
        "record " + folder.filePath("earlier.wav.shadowing/")));
    // The status names the sentence by its number counted from 1.
    EXPECT_EQ(child<QLabel>(window, "shadowingStatus")->text(),
              QStringLiteral("跟读：请跟读第 2 句（4.6 秒）"));

    ASSERT_TRUE(add->isVisible());
    // The bookmark is added at the current 6000 ms and labelled with its number and time.
    add->click();
    auto* list = child<QListView>(window, "bookmarkList");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("书签 1　0:06.0"));
}

// The learner's tools scroll under the waveform, yet the arrows pressed over them still step
// through the sentences.
TEST_F(PlayerWindowTest, TheArrowsStepThroughTheSentencesOverTheLearnersTools) {
    // Keys sent to each tool panel still step the sentences: from 3000, Right goes to 6500 and
    // Left back to 2400.
    window->show();
    openAndPlay("earlier.wav");
    fake.mediaPlayer->finishLoading(9000);
    SoundMap map;
    map.sentences = {{500, 2000}, {2400, 6000}, {6500, 9000}};
    window->learning().setSoundMap(map);
    fake.mediaPlayer->reachPosition(3000);
    for (const char* panel : {"drillPanel", "shadowingPanel", "bookmarksPanel"}) {
        SCOPED_TRACE(panel);
        // After each pass the position is 2400, so Right again reaches the next start, 6500.
        QTest::keyClick(child<QWidget>(window, panel), Qt::Key_Right);
        EXPECT_EQ(fake.mediaPlayer->position(), 6500);
        QTest::keyClick(child<QWidget>(window, panel), Qt::Key_Left);
        EXPECT_EQ(fake.mediaPlayer->position(), 2400);
    }
}
