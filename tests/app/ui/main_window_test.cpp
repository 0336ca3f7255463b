// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus, views, notification-area icon and about box, on real windows.
#include "app/ui/about_box.h"
#include "app/ui/offline_window.h"
#include "player/core/recording_formats.h"
#include "podcast/ui/podcast_window.h"
#include "program_fixture.h"
#include "recording/ui/settings_window.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/schedule_window.h"
#include "shutdown/ui/shutdown_window.h"
#include "support/wait.h"
#include "support/widgets.h"
#include "ui/twips.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>

using namespace quillora;
using quillora::test::child;
using quillora::test::waitUntil;

namespace {

// Gives each test helpers over the program the fixture starts: menu contents by object name,
// captions without mnemonic marks, a way to put the recorder into recording, the notification-area
// icon, and the status bar's panel widths.
class MainWindowTest : public test::ProgramFixture {
protected:
    // The names of a menu's items in order, "-" for a separator.
    static QStringList itemNames(const QMenu* menu) {
        QStringList names;
        // actions() lists the items in menu order, so a moved, added or dropped separator changes
        // the list and fails the comparison.
        for (const QAction* item : menu->actions())
            names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
        return names;
    }
    // Every '&' is removed, so a caption carrying a mnemonic mark compares equal to the plain text
    // written in the tests, as in "文件(F)".
    static QString caption(const QAction* item) { return QString(item->text()).remove('&'); }
    // Looks up the action by object name under the owner, so the tray menu's items are reached
    // through the main window as well.
    QAction* menuItem(const QWidget* owner, const char* name) {
        return child<QAction>(owner, name);
    }
    // Makes the fake MCI answer that capture is in recording mode, then runs one recorder tick so
    // the recorder reads that answer; later checks for holds, saves and questions depend on it.
    void record(MainWindow& main) {
        fake.mci->answers["status capture mode"] = "recording";
        main.recorder().tick();
    }
    // A null icon in the tray's main slot counts as no icon shown.
    bool iconShown() const { return windows->tray().mainSlot.icon != nullptr; }
    // Status-bar panels are labels named StatusBar1Panel followed by their number, so panel 2 is
    // found as "StatusBar1Panel2".
    int panelWidth(const MainWindow& main, int panel) {
        return child<QLabel>(&main, QStringLiteral("StatusBar1Panel%1").arg(panel).toUtf8())
            ->width();
    }
};

} // namespace

// The tray menu is a child of the main window but is not on the menu bar, so it is checked through
// its object name and not among the bar's titles.
TEST_F(MainWindowTest, MenusHoldEveryItemAndSeparatorWithItsCaption) {
    MainWindow& main = start(true);
    QStringList titles;
    for (const QAction* entry : main.menuBar()->actions())
        titles << caption(entry);
    EXPECT_EQ(titles, (QStringList{"文件(F)", "计划(P)", "帮助(H)"}));
    EXPECT_EQ(itemNames(child<QMenu>(&main, "mnuwenjian")),
              (QStringList{"mnuopen", "mnuPodcasts", "mnuSaveRecording", "-", "mnuExit"}));
    EXPECT_EQ(itemNames(child<QMenu>(&main, "mnuPlan")),
              (QStringList{"mnuShouting", "MnuRecord", "mnuGuanji"}));
    EXPECT_EQ(itemNames(child<QMenu>(&main, "mnuhelp")),
              (QStringList{"mnuhelpcontent", "mnuOpenLogFolder", "-", "mnu_daohang",
                           "mnu_JiemuShijianBiao", "-", "mnu_website", "-", "mnu_about"}));
    EXPECT_EQ(itemNames(child<QMenu>(&main, "mnuTray")),
              (QStringList{"mnudaohang", "mnu_jiemubiao", "mnuTrayPodcasts", "-", "mnu_settings",
                           "Mnu_DingshiShouting", "Mnu_DingshiGuanji", "-", "mnu_traymaxmized", "-",
                           "mnu_TrayWebsite", "mnupophelp", "mnu_TrayAbout", "-", "mnuTrayexit"}));
    // Keyed by object name, so captions shared between menus, such as 播客 and 关于, are listed once
    // for each item that carries them.
    const struct {
        const char* name;
        const char* caption;
    } captions[] = {{"mnuopen", "打开"},
                    {"mnuPodcasts", "播客"},
                    {"mnuTrayPodcasts", "播客"},
                    {"mnuSaveRecording", "保存录音"},
                    {"mnuExit", "退出"},
                    {"mnuShouting", "定时收听"},
                    {"MnuRecord", "定时录音"},
                    {"mnuGuanji", "定时关机"},
                    {"mnuhelpcontent", "帮助内容"},
                    {"mnuOpenLogFolder", "打开日志文件夹"},
                    {"mnu_daohang", "岚舟网络收音机网页版"},
                    {"mnu_JiemuShijianBiao", "节目时间表"},
                    {"mnu_website", "官方主页"},
                    {"mnu_about", "关于"},
                    {"mnudaohang", "网址导航"},
                    {"mnu_jiemubiao", "节目时间表"},
                    {"mnu_settings", "录音设置"},
                    {"Mnu_DingshiShouting", "定时收听"},
                    {"Mnu_DingshiGuanji", "定时关机"},
                    {"mnu_traymaxmized", "显示"},
                    {"mnu_TrayWebsite", "官方网站"},
                    {"mnupophelp", "帮助"},
                    {"mnu_TrayAbout", "关于"},
                    {"mnuTrayexit", "退出"}};
    // Streaming the name into the failure report says which item's caption differed.
    for (const auto& c : captions)
        EXPECT_EQ(caption(menuItem(&main, c.name)), QString::fromUtf8(c.caption)) << c.name;
}

// Each item is checked by its effect through the fake shell, the window registry or the fake
// process, not by the slot it is connected to.
TEST_F(MainWindowTest, MenuItemsOpenTheirPagesHelpAndWindowsModeless) {
    MainWindow& main = start(true);
    const QString siteHome = context->site.homePage();
    const QString homePage = context->installation.makerHomePage;
    const struct {
        const char* item;
        QString url;
    } pages[] = {{"mnu_daohang", siteHome},
                 {"mnu_JiemuShijianBiao", siteHome + "/guangbo/"},
                 {"mnu_website", homePage},
                 {"mnudaohang", siteHome},
                 {"mnu_jiemubiao", siteHome + "/guangbo/"},
                 {"mnu_TrayWebsite", homePage}};
    for (const auto& page : pages) {
        // Cleared before each trigger so that exactly the one URL this item opened is compared.
        fake.shell->openedUrls.clear();
        menuItem(&main, page.item)->trigger();
        EXPECT_EQ(fake.shell->openedUrls, QStringList{page.url}) << page.item;
    }

    menuItem(&main, "mnuhelpcontent")->trigger();
    // ASSERT stops the test here, so front() is never read from an empty list.
    ASSERT_EQ(fake.shell->startedPrograms.size(), 1);
    EXPECT_EQ(fake.shell->startedPrograms.front(),
              (QStringList{"xdg-open", programFolder.filePath("help.txt")}));

    fake.shell->openedUrls.clear();
    menuItem(&main, "mnuOpenLogFolder")->trigger();
    ASSERT_EQ(fake.shell->openedUrls.size(), 1);
    // The shell receives a URL, so it is parsed tolerantly and turned back into a local path
    // before it is compared with the platform's log folder.
    EXPECT_EQ(QUrl(fake.shell->openedUrls.front(), QUrl::TolerantMode).toLocalFile(),
              fake.platform.logFolder);

    for (const char* item : {"mnuShouting", "Mnu_DingshiShouting"}) {
        // Hidden first, so the window being visible afterwards proves that this item showed it,
        // not the item before.
        windows->scheduleWindow().hide();
        menuItem(&main, item)->trigger();
        EXPECT_TRUE(windows->scheduleWindow().isVisible()) << item;
    }
    for (const char* item : {"MnuRecord", "mnu_settings"}) {
        menuItem(&main, item)->trigger();
        EXPECT_TRUE(windows->settingsWindow().isVisible()) << item;
        // No active modal widget means the settings window opened modeless, leaving the main
        // window usable.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << item;
        windows->settingsWindow().hide();
    }
    for (const char* item : {"mnuPodcasts", "mnuTrayPodcasts"}) {
        menuItem(&main, item)->trigger();
        // The loaded check comes before the accessor is used, so the test shows that the trigger
        // itself loaded the window.
        ASSERT_TRUE(windows->isPodcastWindowLoaded()) << item;
        EXPECT_TRUE(windows->podcastWindow().isVisible()) << item;
        EXPECT_EQ(windows->podcastWindow().windowTitle(), "播客_岚舟网络收音机");
        // Closed rather than hidden, so the second item of the pair has to open the window again.
        windows->podcastWindow().close();
    }
    for (const char* item : {"mnu_about", "mnu_TrayAbout"}) {
        menuItem(&main, item)->trigger();
        ASSERT_TRUE(windows->isAboutBoxLoaded()) << item;
        EXPECT_TRUE(windows->aboutBox().isVisible()) << item;
        // A modal about box would block the main window; both the menu item and the tray item must
        // open it modeless.
        EXPECT_FALSE(windows->aboutBox().isModal()) << item;
        windows->aboutBox().close();
    }

    // Both lists are cleared so that the empty checks below cover anything the trigger might start
    // or open.
    fake.shell->openedUrls.clear();
    fake.shell->startedPrograms.clear();
    menuItem(&main, "mnupophelp")->trigger(); // the tray menu's "帮助" does nothing
    EXPECT_TRUE(fake.shell->openedUrls.isEmpty());
    EXPECT_TRUE(fake.shell->startedPrograms.isEmpty());

    // Nothing is recording here, so exit ends the process once without asking first.
    menuItem(&main, "mnuExit")->trigger();
    EXPECT_EQ(fake.process->ends, 1);
}

// The open dialog and what it says about the file come through the asker: the menu's command
// returns before any box opens.
TEST_F(MainWindowTest, OpenAsksForAPlayableRecordingAndReportsOneThatCannotBeRead) {
    MainWindow& main = start(true);
    menuItem(&main, "mnuopen")->trigger(); // cancelled
    // Checked straight after the trigger: an empty list means the command left the dialog to the
    // event loop instead of opening it before returning.
    EXPECT_TRUE(fake.dialogs->shown.isEmpty()) << "the command waited for its dialog";
    test::waitUntil([&] { return !fake.dialogs->shown.isEmpty(); }, 2000);
    ASSERT_EQ(fake.dialogs->shown.size(), 1);
    // The recorded box carries its file-dialog setup in .file, which holds the title, starting
    // folder and filter shown.
    const FileDialogSetup& dialog = fake.dialogs->shown.front().file;
    EXPECT_EQ(dialog.title, QStringLiteral("打开录音文件"));
    EXPECT_EQ(dialog.folder, context->folder.recordingsFolder());
    EXPECT_EQ(dialog.filter, recordingFileFilter());
    // Cancelling the dialog reports nothing.
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty());

    // The queued answer names a file that does not exist, so the message has to name that file and
    // say 文件不存在.
    fake.dialogs->fileAnswers = {programFolder.filePath("missing.wav")};
    menuItem(&main, "mnuopen")->trigger();
    test::waitUntil([&] { return !fake.dialogs->messageTexts().isEmpty(); }, 2000);
    ASSERT_EQ(fake.dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(fake.dialogs->messageTexts().front().contains("missing.wav"));
    EXPECT_TRUE(fake.dialogs->messageTexts().front().contains(QStringLiteral("文件不存在")));
}

TEST_F(MainWindowTest, ViewsWidenAndNarrowTheWindowAndEachLayoutPassRestoresThePanels) {
    MainWindow& main = start(true);
    // The station page reaches the window's right edge and the status bar, in either view.
    const auto pageFits = [&main] {
        const QWidget* page = child<QWidget>(&main, "WebBrowser1");
        const QWidget* area = main.centralWidget();
        return page->geometry().right() == area->width() - 1 &&
               page->geometry().bottom() == area->height() - 1;
    };
    EXPECT_TRUE(pageFits());
    // Geometry of the narrow view the window starts in: its width, two tool-button positions and
    // the first two panel widths.
    EXPECT_EQ(main.width(), px(4890));
    EXPECT_EQ(child<QToolButton>(&main, "cmdShijian")->x(), px(2095.71));
    EXPECT_EQ(child<QToolButton>(&main, "cmdmore")->x(), px(4191.43));
    EXPECT_EQ(panelWidth(main, 1), px(733.5));
    EXPECT_EQ(panelWidth(main, 2), px(1026.9));

    // cmdmore switches to the full view; cmdgoback then takes its place at exactly the same
    // geometry, as checked below.
    child<QToolButton>(&main, "cmdmore")->click();
    EXPECT_EQ(main.width(), px(10455));
    EXPECT_TRUE(main.fullView());
    EXPECT_TRUE(child<QToolButton>(&main, "cmdgoback")->isVisible());
    EXPECT_FALSE(child<QToolButton>(&main, "cmdmore")->isVisible());
    EXPECT_EQ(panelWidth(main, 1), px(836.4));
    EXPECT_EQ(panelWidth(main, 2), px(1045.5));
    EXPECT_TRUE(pageFits());
    const QRect screen = main.screen()->geometry();
    // Centred by its frame within one pixel, since an odd difference in widths cannot split
    // evenly.
    EXPECT_NEAR(main.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_EQ(child<QToolButton>(&main, "cmdgoback")->geometry(),
              child<QToolButton>(&main, "cmdmore")->geometry());

    fake.dialogs->shown.clear();
    windows->scheduleWindow(); // a plan keeps the minimised window on the task bar
    // A plan keeps a minimised window on the task bar instead of the notification area, so
    // showNormal brings back the same visible window.
    windows->scheduleWindow().model().addPlan({"7:00:00", kNoEnd, "a"});
    // Minimising and restoring runs another layout pass, which must keep the full view and its
    // width.
    main.showMinimized();
    main.showNormal();
    EXPECT_TRUE(main.fullView());
    EXPECT_EQ(main.width(), px(10455));
    // 1568.25 is 733.5 × 10455 / 4890 and 2195.55 is 1026.9 × 10455 / 4890: after this pass the
    // panels scale with the window's width, whereas straight after the switch they were 836.4 and
    // 1045.5.
    EXPECT_EQ(panelWidth(main, 1), px(1568.25));
    EXPECT_EQ(panelWidth(main, 2), px(2195.55));

    // Going back must return the window width and both panel widths to their narrow-view values
    // exactly.
    child<QToolButton>(&main, "cmdgoback")->click();
    EXPECT_EQ(main.width(), px(4890)); // the width it started at
    EXPECT_FALSE(main.fullView());
    EXPECT_TRUE(pageFits());
    EXPECT_EQ(panelWidth(main, 1), px(733.5));
    EXPECT_EQ(panelWidth(main, 2), px(1026.9));
}

TEST_F(MainWindowTest, TheKeyboardStartsAtRecordAndTabsAlongTheToolBarToThePage) {
    MainWindow& main = start(true);
    main.activateWindow();
    // Focus is read only once the window is really active; the ASSERT fails the test if the window
    // manager never activates it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_EQ(QApplication::focusWidget(), child<QToolButton>(&main, "cmdRecord"));
    // The tool bar's buttons that can be used now, in its order; the hidden 还原 is not one.
    QStringList usable;
    for (const char* name :
         {"cmdStop", "cmdPlay", "cmdShijian", "cmdReset", "cmdSettings", "cmdmore", "cmdgoback"})
        if (child<QWidget>(&main, name)->isEnabled() && child<QWidget>(&main, name)->isVisible())
            usable << QString::fromLatin1(name);
    // At least three buttons, so the walk checks an order and not a single step.
    ASSERT_GE(usable.size(), 3);
    QStringList reached;
    // One Tab per usable button, each sent to whatever holds focus now; starting from cmdRecord,
    // the first Tab must reach the first usable button.
    for (qsizetype tab = 0; tab < usable.size(); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached, usable);
    // Next comes the page, not the slider it covers.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* page = child<QWidget>(&main, "WebBrowser1");
    // The page may pass focus to a widget inside it, so any descendant of the page counts as well.
    EXPECT_TRUE(QApplication::focusWidget() == page ||
                page->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->metaObject()->className();
}

TEST_F(MainWindowTest, MinimisingWithAnEmptyScheduleGoesToTheNotificationArea) {
    MainWindow& main = start(true);
    main.showMinimized();
    EXPECT_TRUE(iconShown());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(windows->tray().mainSlot.icon->toolTip(), QStringLiteral("岚舟网络收音机"));
    // The icon's context menu is the very mnuTray object the main window owns, not a copy.
    EXPECT_EQ(windows->tray().mainSlot.menu, child<QMenu>(&main, "mnuTray"));

    // Calls the tray's activation handler directly with the single-click reason, as a click on the
    // icon would, with no real notification area involved.
    windows->tray().iconActivated(windows->tray().mainSlot, QSystemTrayIcon::Trigger);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    // Restoring the window takes the icon away again.
    EXPECT_FALSE(iconShown());

    main.showMinimized();
    menuItem(&main, "mnu_traymaxmized")->trigger(); // "显示"
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(iconShown());
}

TEST_F(MainWindowTest, AMinimisedWindowStaysOnTheTaskBarWithPlansOrWithoutANotificationArea) {
    MainWindow& main = start(true);
    // One plan is enough to keep the minimised window visible on the task bar with no icon.
    windows->scheduleWindow().model().addPlan({"7:00:00", kNoEnd, "a"});
    main.showMinimized();
    EXPECT_FALSE(iconShown());
    EXPECT_TRUE(main.isVisible());
    main.showNormal();

    windows->scheduleWindow().model().clear();
    // With the schedule empty again but no notification area in the session, the window is
    // minimised in place instead of being hidden.
    fake.session->notificationArea = false;
    main.showMinimized();
    EXPECT_TRUE(main.isVisible()); // never hidden with no way back
    EXPECT_TRUE(main.isMinimized());
}

TEST_F(MainWindowTest, TrayExitWhileRecordingAsksAndNoPutsTheIconBack) {
    MainWindow& main = start(true);
    // A recording in progress is what makes the tray's exit ask first.
    record(main);
    main.showMinimized();
    ASSERT_TRUE(iconShown());
    // The one queued answer says no to the question.
    fake.dialogs->questionAnswers = {false};

    menuItem(&main, "mnuTrayexit")->trigger();

    EXPECT_EQ(fake.dialogs->shown.size(), 1);
    EXPECT_EQ(fake.dialogs->shown.front().text, QStringLiteral("正在录音，您确定要关闭吗？"));
    // After a no, the window stays in the notification area: icon shown, window hidden, process
    // still running.
    EXPECT_TRUE(iconShown());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(fake.process->ends, 0);

    // A yes to the same question ends the process once.
    fake.dialogs->questionAnswers = {true};
    menuItem(&main, "mnuTrayexit")->trigger();
    EXPECT_EQ(fake.process->ends, 1);
}

TEST_F(MainWindowTest, AboutBoxShowsTheNameVersionAndLinks) {
    // Set before start so the about box is built with it, and reset once the box exists so later
    // tests see no version.
    QCoreApplication::setApplicationVersion(QStringLiteral("5.02.0001"));
    start(true);
    windows->showAboutBox();
    AboutBox& about = windows->aboutBox();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 岚舟英语听力收音机"));
    EXPECT_EQ(child<QLabel>(&about, "lblTitle")->text(),
              QStringLiteral("名称： 岚舟英语听力收音机"));
    // 5.02.0001 is shown as 5.2.1: each dot-separated part is written as a number, without its
    // leading zeros.
    EXPECT_EQ(child<QLabel>(&about, "lblVersion")->text(), QStringLiteral("版本： 5.2.1"));
    EXPECT_EQ(child<QLabel>(&about, "lblDescription")->text(),
              QStringLiteral("简介：在线网络电台。附带录音等功能。"));
    EXPECT_TRUE(child<QLabel>(&about, "lblWebsite")
                    ->text()
                    .contains(context->installation.makerHomePage.toHtmlEscaped()));
    EXPECT_TRUE(child<QLabel>(&about, "lblMail")
                    ->text()
                    .contains("mailto:" + context->installation.makerMailAddress.toHtmlEscaped()));
    EXPECT_FALSE(child<QLabel>(&about, "Image1")->pixmap().isNull());
    // cmdOK is the default button, so Enter closes the box.
    EXPECT_TRUE(child<QPushButton>(&about, "cmdOK")->isDefault());
    // Centred by its frame, the title bar included.
    const QPoint screenCentre = about.screen()->geometry().center();
    // Centred by the frame rather than the client area, to within one pixel on each axis.
    EXPECT_NEAR(about.frameGeometry().center().x(), screenCentre.x(), 1);
    EXPECT_NEAR(about.frameGeometry().center().y(), screenCentre.y(), 1);
    child<QPushButton>(&about, "cmdOK")->click();
    // OK unloads the box and does not just hide it; the wait allows for that happening once the
    // event loop runs.
    EXPECT_TRUE(waitUntil([&] { return !windows->isAboutBoxLoaded(); }));
}

TEST_F(MainWindowTest, EveryWayToTheShutdownTimerOpensTheOneWindow) {
    MainWindow& main = start(true);
    for (const char* way : {"cmdShijian", "mnuGuanji", "Mnu_DingshiGuanji"}) {
        // Hidden only if already loaded, so each way has to show it again and the first pass does
        // not load it early through the accessor.
        if (windows->isShutdownWindowLoaded())
            windows->shutdownWindow().hide();
        // cmdShijian is a tool button and is clicked; the other two ways are menu actions and are
        // triggered.
        if (std::string(way) == "cmdShijian")
            child<QToolButton>(&main, way)->click();
        else
            menuItem(&main, way)->trigger();
        ASSERT_TRUE(windows->isShutdownWindowLoaded()) << way;
        EXPECT_TRUE(windows->shutdownWindow().isVisible()) << way;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << way;
    }
    // The tray's shutdown slot refers to the same window that every way opened.
    EXPECT_EQ(windows->tray().shutdownSlot.window, &windows->shutdownWindow());
    windows->shutdownWindow().hide();
    // The offline window's own cmdShijian opens the same window as well.
    child<QToolButton>(&windows->offlineWindow(), "cmdShijian")->click();
    EXPECT_TRUE(windows->shutdownWindow().isVisible());
}

TEST_F(MainWindowTest, ARecordingIsSavedBeforeThePowerActionAndHoldsOffOtherShutdowns) {
    MainWindow& main = start(true);
    record(main);
    // Starting to record takes a power hold, released later once the recording is saved.
    EXPECT_TRUE(fake.power->calls.contains("hold"));
    QStringList commandsAtExit;
    // Copies the MCI commands at the moment the power action runs, so the test sees what had been
    // sent before the exit and not afterwards.
    fake.power->whenExiting = [&] { commandsAtExit = fake.mci->commands; };

    windows->showShutdownTimer();
    ShutdownWindow& timer = windows->shutdownWindow();
    // Zero minutes, so a single tick at the current clock time brings the timer to its action.
    child<QComboBox>(&timer, "CBoxMin2")->setCurrentText("0");
    child<QPushButton>(&timer, "CmdStart")->click();
    timer.model().tick(PassedSeconds{fake.clock->now(), fake.clock->now(), false});

    // The last power call is the action itself.
    EXPECT_EQ(fake.power->calls.last(), "exit 5");
    // Keeps the commands containing "save capture "; exactly one of them must have been sent
    // before the exit.
    const QStringList saves = commandsAtExit.filter("save capture ");
    ASSERT_EQ(saves.size(), 1) << "the recording was not saved before the shutdown";
    EXPECT_TRUE(
        saves.front().contains(context->folder.recordingsFolder() + QStringLiteral("/录音_从")));
    EXPECT_TRUE(commandsAtExit.contains("stop capture"));
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty()); // nothing waits for an OK
    // The hold ends once the recording is on disk, before the action.
    const QStringList& power = fake.power->calls;
    // The order hold, release, action: the hold lasts until the recording is on disk and ends
    // before the power action.
    EXPECT_LT(power.lastIndexOf("hold"), power.lastIndexOf("release"));
    EXPECT_LT(power.lastIndexOf("release"), power.indexOf("exit 5"));
}

TEST_F(MainWindowTest, AShutdownStartedElsewhereSavesTheRecordingFirst) {
    MainWindow& main = start(true);
    record(main);
    // The fake keeps the callback registered for shutdowns begun outside the program; ASSERT first
    // so that an empty std::function, which would throw, is never called.
    ASSERT_TRUE(fake.power->shutdownComing);
    fake.power->shutdownComing();
    // One save, and the recorder no longer records, both done inside the callback before it
    // returns.
    EXPECT_EQ(fake.mci->commands.filter("save capture ").size(), 1);
    EXPECT_FALSE(main.recorder().recording());
}
