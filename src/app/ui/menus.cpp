#include "app/ui/menus.h"

namespace quillora {

namespace {

QAction* item(QMenu* menu, const char* name, const QString& caption,
              const std::function<void()>& action) {
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(QString::fromLatin1(name));
    if (action)
        QObject::connect(entry, &QAction::triggered, entry, [action] { action(); });
    return entry;
}

QMenu* menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* entry = bar->addMenu(caption);
    entry->setObjectName(QString::fromLatin1(name));
    return entry;
}

} // namespace

void fillMainMenuBar(QMenuBar* bar, const MenuCommands& c) {
    QMenu* file = menu(bar, "mnuwenjian", QStringLiteral("文件(&F)"));
    item(file, "mnuopen", QStringLiteral("打开"), c.openRecordingFile);
    file->addSeparator();
    item(file, "mnuExit", QStringLiteral("退出"), c.exit);

    QMenu* plan = menu(bar, "mnuPlan", QStringLiteral("计划(&P)"));
    item(plan, "mnuShouting", QStringLiteral("定时收听"), c.showSchedule);
    item(plan, "MnuRecord", QStringLiteral("定时录音"), c.showSettings);
    item(plan, "mnuGuanji", QStringLiteral("定时关机"), c.showShutdownTimer);

    QMenu* help = menu(bar, "mnuhelp", QStringLiteral("帮助(&H)"));
    item(help, "mnuhelpcontent", QStringLiteral("帮助内容"), c.showHelp);
    help->addSeparator();
    item(help, "mnu_daohang", QStringLiteral("岚舟网络收音机网页版"), c.openStationSite);
    item(help, "mnu_JiemuShijianBiao", QStringLiteral("节目时间表"), c.openTimetable);
    help->addSeparator();
    item(help, "mnu_website", QStringLiteral("官方主页"), c.openMakerHomePage);
    help->addSeparator();
    item(help, "mnu_about", QStringLiteral("关于"), c.showAbout);
}

QMenu* makeTrayMenu(QWidget* owner, const MenuCommands& c) {
    auto* tray = new QMenu(owner);
    tray->setObjectName(QStringLiteral("mnuTray"));
    item(tray, "mnudaohang", QStringLiteral("网址导航"), c.openStationSite);
    item(tray, "mnu_jiemubiao", QStringLiteral("节目时间表"), c.openTimetable);
    tray->addSeparator();
    item(tray, "mnu_settings", QStringLiteral("录音设置"), c.showSettings);
    item(tray, "Mnu_DingshiShouting", QStringLiteral("定时收听"), c.showSchedule);
    item(tray, "Mnu_DingshiGuanji", QStringLiteral("定时关机"), c.showShutdownTimer);
    tray->addSeparator();
    item(tray, "mnu_traymaxmized", QStringLiteral("显示"), c.showTrayWindow);
    tray->addSeparator();
    item(tray, "mnu_TrayWebsite", QStringLiteral("官方网站"), c.openMakerHomePage);
    item(tray, "mnupophelp", QStringLiteral("帮助"), {}); // has no action
    item(tray, "mnu_TrayAbout", QStringLiteral("关于"), c.showAbout);
    tray->addSeparator();
    item(tray, "mnuTrayexit", QStringLiteral("退出"), c.exitFromTray);
    return tray;
}

} // namespace quillora
