// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/menus.h"

#include "ui/menu_items.h"

namespace quillora {

// The bar gets its menus in the order they are added here. Each item is tied to one command of c;
// the same command is shared with the tray menu where both have an item, so changing a command in
// MenuCommands changes both.
void fillMainMenuBar(QMenuBar* bar, const MenuCommands& c) {
    QMenu* file = addNamedMenu(bar, "mnuwenjian", QStringLiteral("文件(&F)"));
    addNamedItem(file, "mnuopen", QStringLiteral("打开"), c.openRecordingFile)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addNamedItem(file, "mnuPodcasts", QStringLiteral("播客"), c.showPodcasts);
    QAction* save =
        addNamedItem(file, "mnuSaveRecording", QStringLiteral("保存录音"), c.saveRecording);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The save item starts disabled, and a disabled action also ignores its Ctrl+S shortcut.
    // Nothing in this function enables it again.
    save->setEnabled(false);
    file->addSeparator();
    addNamedItem(file, "mnuExit", QStringLiteral("退出"), c.exit)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* plan = addNamedMenu(bar, "mnuPlan", QStringLiteral("计划(&P)"));
    addNamedItem(plan, "mnuShouting", QStringLiteral("定时收听"), c.showSchedule);
    // MnuRecord runs c.showSettings, the same command as the tray's mnu_settings; it has no
    // command of its own.
    addNamedItem(plan, "MnuRecord", QStringLiteral("定时录音"), c.showSettings);
    addNamedItem(plan, "mnuGuanji", QStringLiteral("定时关机"), c.showShutdownTimer);

    QMenu* help = addNamedMenu(bar, "mnuhelp", QStringLiteral("帮助(&H)"));
    addNamedItem(help, "mnuhelpcontent", QStringLiteral("帮助内容"), c.showHelp);
    addNamedItem(help, "mnuOpenLogFolder", QStringLiteral("打开日志文件夹"), c.openLogFolder);
    help->addSeparator();
    // mnu_daohang and mnu_JiemuShijianBiao share openStationSite and openTimetable with the tray's
    // mnudaohang and mnu_jiemubiao.
    addNamedItem(help, "mnu_daohang", QStringLiteral("岚舟网络收音机网页版"), c.openStationSite);
    addNamedItem(help, "mnu_JiemuShijianBiao", QStringLiteral("节目时间表"), c.openTimetable);
    help->addSeparator();
    addNamedItem(help, "mnu_website", QStringLiteral("官方主页"), c.openMakerHomePage);
    help->addSeparator();
    addNamedItem(help, "mnu_about", QStringLiteral("关于"), c.showAbout);
}

// The menu is made with owner as its parent, so Qt deletes it with owner and the caller does not
// delete it.
QMenu* makeTrayMenu(QWidget* owner, const MenuCommands& c) {
    auto* tray = new QMenu(owner);
    tray->setObjectName(QStringLiteral("mnuTray"));
    addNamedItem(tray, "mnudaohang", QStringLiteral("网址导航"), c.openStationSite);
    addNamedItem(tray, "mnu_jiemubiao", QStringLiteral("节目时间表"), c.openTimetable);
    addNamedItem(tray, "mnuTrayPodcasts", QStringLiteral("播客"), c.showPodcasts);
    tray->addSeparator();
    addNamedItem(tray, "mnu_settings", QStringLiteral("录音设置"), c.showSettings);
    addNamedItem(tray, "Mnu_DingshiShouting", QStringLiteral("定时收听"), c.showSchedule);
    addNamedItem(tray, "Mnu_DingshiGuanji", QStringLiteral("定时关机"), c.showShutdownTimer);
    tray->addSeparator();
    // mnu_traymaxmized runs c.showTrayWindow.
    addNamedItem(tray, "mnu_traymaxmized", QStringLiteral("显示"), c.showTrayWindow);
    tray->addSeparator();
    addNamedItem(tray, "mnu_TrayWebsite", QStringLiteral("官方网站"), c.openMakerHomePage);
    addNamedItem(tray, "mnupophelp", QStringLiteral("帮助"), {}); // has no action
    addNamedItem(tray, "mnu_TrayAbout", QStringLiteral("关于"), c.showAbout);
    tray->addSeparator();
    // The tray exits through c.exitFromTray, a command separate from the bar's c.exit.
    addNamedItem(tray, "mnuTrayexit", QStringLiteral("退出"), c.exitFromTray);
    return tray;
}

} // namespace quillora
