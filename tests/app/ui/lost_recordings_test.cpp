// SPDX-License-Identifier: GPL-3.0-or-later
// Ways a user could lose a recording through the windows, each of which must keep the take.
#include "app/ui/offline_window.h"
#include "program_fixture.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <optional>

using namespace quillora;
using quillora::test::child;
using quillora::test::spin;
using quillora::test::waitUntil;

namespace {

// The first visible top-level window named frmSettings, or null when none is shown.
QWidget* openSettingsWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("frmSettings") && window->isVisible())
            return window;
    return nullptr;
}

// Counts every top-level frmSettings, shown or hidden, so a closed window that was remade or kept
// still counts.
int settingsWindowsMade() {
    int made = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        made += window->objectName() == QStringLiteral("frmSettings") ? 1 : 0;
    return made;
}

// Finds the action under the window's menu bar.
QAction* menuItem(QWidget* window, const char* name) {
    return child<QAction>(window->findChild<QMenuBar*>(), name);
}

class LostRecordings : public test::ProgramFixture {
protected:
    // Every take here holds sound: an empty programmed capture is neither saved nor offered.
    LostRecordings() { fake.mci->answers["status capture position"] = "900000"; }

    // Sets what the device answers for its mode; the recorder's monitor reads it on its next poll,
    // hence the settle calls after it.
    void deviceMode(const char* mode) {
        fake.mci->answers["status capture mode"] = QString::fromUtf8(mode);
    }
    // Lets the monitor and any deferred work run.
    void settle() { spin(450); }
    // Looks a button up by object name and reports whether it can be clicked.
    bool enabled(QWidget* window, const char* name) {
        return child<QAbstractButton>(window, name)->isEnabled();
    }
    // Counts only save-file dialogs among the boxes shown, ignoring questions and messages.
    int saveDialogs() const {
        int shown = 0;
        for (const auto& box : fake.dialogs->shown)
            shown += box.kind == fakes::ShownBox::SaveFile ? 1 : 0;
        return shown;
    }
    // Arms a programmed recording as the user does: 设置 from the menu, 计划录音, the saving
    // choice when one is given, 确定.
    void armProgrammedRecording(MainWindow& main, std::optional<bool> automaticSave) {
        menuItem(&main, "MnuRecord")->trigger();
        settle();
        QWidget* window = openSettingsWindow();
        ASSERT_NE(window, nullptr);
        child<QAbstractButton>(window, "optRecordProgrammed")->click();
        // nullopt leaves the saving choice as it is; true clicks Option11, false clicks Option10.
        if (automaticSave)
            child<QAbstractButton>(window, *automaticSave ? "Option11" : "Option10")->click();
        child<QAbstractButton>(window, "cmdOke")->click();
        settle();
    }
    // Closes the settings window, opened from the menu, one of the user's ways.
    void openAndCloseSettings(MainWindow& main, bool withCancel) {
        menuItem(&main, "MnuRecord")->trigger();
        settle();
        QWidget* window = openSettingsWindow();
        ASSERT_NE(window, nullptr);
        // Cancel and the window's own close are the two ways checked.
        if (withCancel)
            child<QAbstractButton>(window, "cmdcancle")->click();
        else
            window->close();
        settle();
    }
};

} // namespace

// Records by hand, then opens and closes the settings window by each way; the take must keep
// recording with Record disabled and Stop enabled.
TEST_F(LostRecordings, ClosingTheSettingsWindowWhileRecordingByHandKeepsRecordDisabled) {
    for (const bool withCancel : {true, false}) {
        SCOPED_TRACE(withCancel ? "cancel" : "close box");
        makeProgram();
        fake.mci->commands.clear();
        MainWindow& main = start(true);
        child<QAbstractButton>(&main, "cmdRecord")->click();
        deviceMode("recording");
        settle();
        openAndCloseSettings(main, withCancel);

        EXPECT_FALSE(enabled(&main, "cmdRecord"));
        EXPECT_TRUE(enabled(&main, "cmdStop"));
        EXPECT_EQ(openSettingsWindow(), nullptr);
        // Zero made windows means the closed settings window was not rebuilt by the monitor.
        EXPECT_EQ(settingsWindowsMade(), 0) << "the monitor made the closed window again";
        // The device was told to record once; a second record command would have started over the
        // take.
        EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    }
}

TEST_F(LostRecordings, ARunningProgrammedRecordingKeepsItsTimesWhenTheSettingsWindowCloses) {
    MainWindow& main = start(true);
    menuItem(&main, "MnuRecord")->trigger();
    settle();
    QWidget* settingsWindow = openSettingsWindow();
    ASSERT_NE(settingsWindow, nullptr);
    child<QAbstractButton>(settingsWindow, "optRecordProgrammed")->click();
    child<QAbstractButton>(settingsWindow, "cmdOke")->click();
    settle();
    // Moves the clock two seconds into the armed window so the programmed recording starts.
    fake.clock->set(context->recording.startTime.addSecs(2));
    deviceMode("recording");
    settle();
    ASSERT_TRUE(context->recording.programmedActive);
    const QDateTime start = context->recording.startTime;
    const QDateTime stop = context->recording.stopTime;

    // Closing the settings window by either way must leave the start and stop times and the active
    // flag untouched.
    for (const bool withCancel : {false, true}) {
        SCOPED_TRACE(withCancel ? "cancel" : "close box");
        openAndCloseSettings(main, withCancel);
        EXPECT_EQ(context->recording.startTime, start);
        EXPECT_EQ(context->recording.stopTime, stop);
        EXPECT_TRUE(context->recording.programmedActive);
        EXPECT_FALSE(enabled(&main, "cmdRecord"));
        EXPECT_EQ(settingsWindowsMade(), 0);
    }
    // One second past the stop the programmed recording ends and is saved once, showing the times
    // survived both closes.
    fake.clock->set(stop.addSecs(1));
    settle();
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    EXPECT_EQ(fake.mci->commands.filter("save capture").size(), 1);
}

TEST_F(LostRecordings,
       TheMainWindowOffersTheSaveDialogAfterAProgrammedRecordingWithoutAutomaticSave) {
    MainWindow& main = start(true);
    settle();
    // Arms with the manual saving choice, so the end of the take must offer a save dialog.
    armProgrammedRecording(main, false);
    fake.clock->set(context->recording.stopTime.addSecs(1));
    deviceMode("stopped");
    // The queued file answer is what the save dialog returns, so the take is saved to that path.
    fake.dialogs->fileAnswers = {programFolder.filePath(QStringLiteral("计划.wav"))};
    settle();

    EXPECT_EQ(saveDialogs(), 1);
    EXPECT_EQ(fake.mci->commands.filter("save capture").size(), 1);
    // No message pointing the user to the save button appears, since the dialog was already
    // offered.
    EXPECT_FALSE(fake.dialogs->messageTexts().join("").contains(QStringLiteral("保存”按钮")));
}

TEST_F(LostRecordings, AnUnsavedRecordingOnTheMainWindowIsAskedAboutAndSavedFromTheFileMenu) {
    MainWindow& main = start(true);
    QAction* saveItem = menuItem(&main, "mnuSaveRecording");
    EXPECT_EQ(saveItem->text(), QStringLiteral("保存录音"));
    EXPECT_FALSE(saveItem->isEnabled());
    child<QAbstractButton>(&main, "cmdRecord")->click();
    deviceMode("recording");
    settle();
    // With no file answer queued the save dialog returns nothing, leaving the take unsaved.
    child<QAbstractButton>(&main, "cmdStop")->click(); // the save dialog is cancelled
    deviceMode("stopped");
    settle();
    // The menu item is enabled only while a take is unsaved.
    EXPECT_TRUE(saveItem->isEnabled());

    // Record, Reset and Settings ask first, and No keeps the recording.
    for (const char* button : {"cmdRecord", "cmdReset", "cmdSettings"}) {
        // Each button must ask first, and No must leave the take: no new record command follows.
        SCOPED_TRACE(button);
        fake.dialogs->shown.clear();
        fake.dialogs->questionAnswers = {false};
        child<QAbstractButton>(&main, button)->click();
        settle();
        ASSERT_EQ(fake.dialogs->shown.size(), 1);
        EXPECT_EQ(fake.dialogs->shown.front().kind, fakes::ShownBox::Question);
        EXPECT_TRUE(
            fake.dialogs->shown.front().text.startsWith(QStringLiteral("你刚才的录音还没有保存")));
        EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    }
    fake.dialogs->shown.clear();
    fake.dialogs->questionAnswers = {false};
    // Closing the window asks too, and No keeps both the window and the process.
    EXPECT_FALSE(main.close());
    EXPECT_EQ(fake.process->ends, 0);

    fake.dialogs->fileAnswers = {programFolder.filePath(QStringLiteral("a.wav"))};
    // Saving from the menu sends one save command and then disables the item, as no unsaved take
    // remains.
    saveItem->trigger();
    settle();
    EXPECT_EQ(fake.mci->commands.filter("save capture").size(), 1);
    EXPECT_FALSE(saveItem->isEnabled());
}

TEST_F(LostRecordings, TheMainWindowTakesOverARecordingStartedOffline) {
    MainWindow& main = start(false);
    OfflineWindow& offline = windows->offlineWindow();
    child<QAbstractButton>(&offline, "cmdRecord")->click();
    deviceMode("recording");
    settle();
    // The fake probe now answers online and the watch is started, so the main window takes over.
    fake.probe->connected = true;
    offline.watchConnection();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible(); }));
    settle();

    // The main window shows the take as recording: Stop enabled, Record disabled.
    EXPECT_TRUE(enabled(&main, "cmdStop"));
    EXPECT_FALSE(enabled(&main, "cmdRecord"));
    fake.dialogs->questionAnswers = {false};
    EXPECT_FALSE(main.close());
    EXPECT_EQ(fake.process->ends, 0);
    fake.dialogs->shown.clear();
    // Stopping in the main window offers the save dialog for the take begun offline.
    child<QAbstractButton>(&main, "cmdStop")->click();
    settle();
    EXPECT_EQ(saveDialogs(), 1);
}

TEST_F(LostRecordings, TheStatusShowsTheEndWhileTheProgrammedStopMessageIsOpen) {
    MainWindow& main = start(true);
    settle();
    armProgrammedRecording(main, std::nullopt);
    fake.clock->set(context->recording.startTime.addSecs(1));
    deviceMode("recording");
    settle();
    ASSERT_TRUE(context->recording.programmedActive);
    auto* modePanel = child<QLabel>(&main, "StatusBar1Panel2");
    ASSERT_EQ(modePanel->text(), QStringLiteral("正在录音"));

    QString modeWhileOpen;
    // Runs while the programmed stop message is open; it reports the device stopped and runs an
    // event loop so the monitor's timer can fire, then reads the mode panel.
    fake.dialogs->whileMessageOpen = [&](const QString&) {
        deviceMode("stopped");
        // A real box runs its own event loop until OK: the monitor's timer fires inside it.
        QEventLoop box;
        QTimer::singleShot(700, &box, &QEventLoop::quit);
        box.exec();
        modeWhileOpen = modePanel->text();
    };
    // Passing the stop time makes the programmed recording end and show its message, which runs
    // the hook.
    fake.clock->set(context->recording.stopTime.addSecs(1));
    ASSERT_TRUE(waitUntil([&] { return !modeWhileOpen.isEmpty(); }));
    // The panel already shows the stopped text while the message is open.
    EXPECT_EQ(modeWhileOpen, QStringLiteral("停止"));
}

// quillora --offline: 录音, then 设置 answered 是 and the settings window closed. The take waits:
// 保存 is enabled and the next 录音 asks before it gives the take up.
TEST_F(LostRecordings, TheOfflineWindowKeepsATakeStoppedBySettings) {
    start(false);
    OfflineWindow& offline = windows->offlineWindow();
    child<QAbstractButton>(&offline, "cmdRecord")->click();
    deviceMode("recording");
    settle();
    // Yes to the settings question stops the recording so the settings window can open.
    fake.dialogs->questionAnswers = {true};
    child<QAbstractButton>(&offline, "cmdSettings")->click();
    deviceMode("stopped");
    settle();
    QWidget* settingsWindow = openSettingsWindow();
    ASSERT_NE(settingsWindow, nullptr);
    settingsWindow->close();
    settle();

    // The take stopped by settings stays unsaved, so Save is enabled.
    EXPECT_TRUE(enabled(&offline, "cmdSave"));
    fake.dialogs->shown.clear();
    fake.dialogs->questionAnswers = {false};
    child<QAbstractButton>(&offline, "cmdRecord")->click();
    settle();
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    EXPECT_TRUE(
        fake.dialogs->shown.front().text.startsWith(QStringLiteral("你刚才的录音还没有保存")));
    // No to the question keeps the take: no second record command is sent.
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
}

// Without a connection a shutdown that comes while the offline window records saves its take as
// the offline window's (the hidden main window's recorder sees the same device recording, but the
// take is not its own), once, and nothing afterwards says the recording ended on its own.
TEST_F(LostRecordings, AShutdownWhileTheOfflineWindowRecordsSavesItsTakeOnce) {
    start(false);
    OfflineWindow& offline = windows->offlineWindow();
    child<QAbstractButton>(&offline, "cmdRecord")->click();
    deviceMode("recording");
    settle();
    // The offline start registers a shutdown handler; the test calls it as the system would.
    ASSERT_TRUE(fake.power->shutdownComing);

    fake.power->shutdownComing();
    deviceMode("stopped");
    settle();

    // The save commands with an argument, i.e. with a file path.
    const QStringList saves = fake.mci->commands.filter("save capture ");
    ASSERT_EQ(saves.size(), 1);
    // Saved under the recording folder with the name the offline window gives its takes.
    EXPECT_TRUE(saves.front().contains(QStringLiteral("/录音文件/广播录音_从")))
        << saves.front().toStdString();
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty())
        << fake.dialogs->messageTexts().join('|').toStdString();
    // Afterwards no take waits, Record is enabled again and Save is disabled.
    EXPECT_FALSE(offline.recorder().recordingWaiting());
    EXPECT_TRUE(enabled(&offline, "cmdRecord"));
    EXPECT_FALSE(enabled(&offline, "cmdSave"));
}
