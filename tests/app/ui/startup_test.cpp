// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/offline_window.h"
#include "program_fixture.h"
#include "schedule/ui/schedule_window.h"
#include "station/core/desktop_shortcut.h"
#include "station/ui/station_page.h"
#include "support/wait.h"
#include "support/widgets.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

using namespace quillora;
using quillora::test::waitUntil;

namespace {
class Startup : public test::ProgramFixture {};
} // namespace

TEST_F(Startup, OnlineShowsTheMainWindowWithTheStartPage) {
    // start(true) runs the fixture's start with the network probe answering online; the tests
    // below pass false for an offline start.
    MainWindow& main = start(true);

    EXPECT_TRUE(main.isVisible());
    // The title is compared as a literal, so any change to the main window's caption must be made
    // here too.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("岚舟英语听力收音机"));
    EXPECT_FALSE(windows->isOfflineWindowLoaded());
    EXPECT_TRUE(waitUntil(
        [&] { return main.stationPage().url().toString() == context->site.startPage(); }));
    EXPECT_TRUE(test::child<QToolButton>(&main, "cmdmore")->isVisible());
    EXPECT_FALSE(test::child<QToolButton>(&main, "cmdgoback")->isVisible());
    EXPECT_TRUE(windows->skin().isSkinned(&main));
    // Online, the main window is the tray's window; this check does not cover which window the
    // tray holds after an offline start.
    EXPECT_EQ(windows->tray().trayWindow(), &main);
    // The first display loads the schedule window, hidden, so its plans fire from now on.
    EXPECT_TRUE(windows->isScheduleWindowLoaded());
    EXPECT_FALSE(windows->scheduleWindow().isVisible());

    // Online start makes the recordings folder and only the main launcher; the offline one is made
    // only by an offline start, as the offline test checks.
    EXPECT_TRUE(QFileInfo(context->folder.recordingsFolder()).isDir());
    EXPECT_TRUE(QFileInfo::exists(desktopFile(kMainShortcutName)));
    EXPECT_FALSE(QFileInfo::exists(desktopFile(kOfflineShortcutName)));
}

TEST_F(Startup, RecorderStateIsSetFromTheStoreAndTheClock) {
    // Only Rate and WaveAutomaticSave are stored, so channelCount 2 below is a default, while
    // sampleRate 22050 and automaticSave false come from the store.
    fake.settings->values = {{"Rate", "22050"}, {"WaveAutomaticSave", "0"}};
    fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(23, 50, 0)));
    // Set false before start so that the true expected below shows start sets it, rather than it
    // keeping a default.
    context->recording.recordImmediate = false;

    start(true);

    const RecordingSettings& r = context->recording;
    EXPECT_EQ(r.sampleRate, 22050);
    EXPECT_EQ(r.channelCount, 2);
    EXPECT_FALSE(r.automaticSave);
    EXPECT_TRUE(r.recordImmediate);
    // The expected times sit 15 and 30 minutes after the fake clock's 23:50, so both roll over
    // midnight to 00:05 and 00:20 of the following day.
    EXPECT_EQ(r.startTime, QDateTime(QDate(2026, 12, 16), QTime(0, 5, 0)));
    EXPECT_EQ(r.stopTime, QDateTime(QDate(2026, 12, 16), QTime(0, 20, 0)));
}

namespace {

// This process's children of the given name (/proc/PID/task/*/children).
int childProcessesNamed(const QString& name) {
    // The counting helper sums direct children over every thread of this process, because the
    // kernel lists a child under the thread that started it.
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        // A thread can end between the listing and the open, and its folder then vanishes; such a
        // task is skipped.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // The children file ends with a space, so the split yields an empty last piece; the
        // isEmpty check skips it before its comm file is opened.
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile command(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            // The kernel cuts comm to 15 characters, so "QtWebEngineProcess" reads back as
            // "QtWebEngineProc"; hence the prefix test on the wanted name rather than equality.
            if (!pid.trimmed().isEmpty() && command.open(QIODevice::ReadOnly) &&
                name.startsWith(QString::fromLatin1(command.readAll().trimmed())))
                ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(Startup, OfflineHidesTheMainWindowAndShowsTheOfflineWindow) {
    MainWindow& main = start(false);

    EXPECT_FALSE(main.isVisible());
    ASSERT_TRUE(windows->isOfflineWindowLoaded());
    OfflineWindow& offline = windows->offlineWindow();
    EXPECT_TRUE(offline.isVisible());
    EXPECT_EQ(offline.windowTitle(), QStringLiteral("岚舟网络收音机(Quillora)"));
    EXPECT_EQ(offline.message(), QStringLiteral("没有联网，不能收听"));
    // The offline window takes the main window's width, and its label is placed against the main
    // window's design width.
    EXPECT_EQ(offline.width(), main.width());
    // Centred for the main window's design width 4890: left edge (4890 - 3375) / 2 + 200.
    EXPECT_EQ(test::child<QLabel>(&offline, "Label1")->x(), px(957.5));
    EXPECT_TRUE(test::child<QToolButton>(&offline, "cmdmore")->isVisible());
    EXPECT_FALSE(test::child<QToolButton>(&offline, "cmdgoback")->isVisible());
    EXPECT_EQ(test::child<QToolButton>(&offline, "cmdPlay")->text(), QStringLiteral("播放"));
    // The keyboard starts at 录音, as in the main window.
    offline.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&offline));
    EXPECT_EQ(QApplication::focusWidget(), test::child<QToolButton>(&offline, "cmdRecord"));
    // Nothing of the web engine starts offline: no page, no engine process under this one.
    EXPECT_FALSE(main.stationPage().pageMade());
    EXPECT_EQ(childProcessesNamed("QtWebEngineProcess"), 0);
    // A page loaded now comes after any the start would have asked for: it is the first.
    site.serve("/barrier", "<html></html>", "text/html");
    bool barrierLoaded = false;
    QObject::connect(&main.stationPage(), &QWebEngineView::loadFinished,
                     [&] { barrierLoaded = true; });
    main.stationPage().navigate(site.url("/barrier"));
    // Up to 30 s, because the web engine starts only with this first navigation.
    ASSERT_TRUE(waitUntil([&] { return barrierLoaded; }, 30000));
    // value(0) yields an empty string when nothing was requested, so the check fails there instead
    // of reading past the list.
    EXPECT_EQ(site.requestedPaths().value(0), QStringLiteral("/barrier"));
    EXPECT_TRUE(QFileInfo::exists(desktopFile(kMainShortcutName)));
    // Unlike the online start, an offline start leaves both launchers on the desktop.
    EXPECT_TRUE(QFileInfo::exists(desktopFile(kOfflineShortcutName)));
}

TEST_F(Startup, StartedOfflineByChoiceTheWindowSaysOfflineModeNotNoConnection) {
    context->offlineByChoice = true;
    start(false);
    EXPECT_EQ(windows->offlineWindow().message(), QStringLiteral("离线模式"));
    // It stays off the network: there is no connection to watch for, and nothing to wake for.
    EXPECT_FALSE(windows->offlineWindow().watching());
}

TEST_F(Startup, ExistingFolderAndLaunchersAreLeftAlone) {
    QDir().mkpath(context->folder.recordingsFolder());
    QFile kept(QDir(context->folder.recordingsFolder()).filePath(QStringLiteral("old.wav")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Starting must neither empty the existing folder nor rewrite an existing launcher; the
    // offline launcher, absent before, is still made.
    kept.write("RIFF");
    kept.close();
    QFile launcher(desktopFile(kMainShortcutName));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("mine");
    launcher.close();

    start(false);

    EXPECT_TRUE(kept.exists());
    ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
    EXPECT_EQ(launcher.readAll(), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo::exists(desktopFile(kOfflineShortcutName)));
}

TEST_F(Startup, MissingDesktopFolderSkipsOnlyTheLauncherStep) {
    QDir(fake.shell->desktop).removeRecursively();
    MainWindow& main = start(true);
    EXPECT_TRUE(main.isVisible());
    // Start does not recreate a missing desktop folder, and the steps after the launchers still
    // run: the sample rate has its 44100 default.
    EXPECT_FALSE(QFileInfo::exists(fake.shell->desktop));
    EXPECT_EQ(context->recording.sampleRate, 44100);
}

TEST_F(Startup, TheScheduleStartsTheNamedStationAndTheHiddenButtonStopsIt) {
    MainWindow& main = start(true);
    bool loaded = false;
    QObject::connect(&main.stationPage(), &QWebEngineView::loadFinished, [&] { loaded = true; });
    // The first page load must finish before the schedule can click a station on it.
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));
    EXPECT_FALSE(test::child<QPushButton>(&main, "Command3")->isVisible());

    windows->startListening(QStringLiteral("美国之音"));
    // The click log must hold exactly this one entry, so an extra or different click fails.
    EXPECT_TRUE(waitUntil([&] { return pageClickLog() == QStringLiteral("voa "); }));

    // -1 marks "no signal yet", since silenced can carry 0.
    int stopped = -1;
    QObject::connect(&main.stationPage(), &StationPage::silenced, [&](int n) { stopped = n; });
    test::child<QPushButton>(&main, "Command3")->click();
    EXPECT_TRUE(waitUntil([&] { return stopped >= 0; }));
}

TEST_F(Startup, SettingsButtonShowsTheSettingsWindowModally) {
    MainWindow& main = start(true);
    QString modalWindow;
    QTimer closer; // fires inside the settings window's own event loop
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // If the timer fires while no modal window is up, nothing is recorded and the wait below
        // times out.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalWindow = modal->objectName();
            modal->close();
        }
    });
    test::child<QToolButton>(&main, "cmdSettings")->click();
    closer.start(0);
    // waitUntil spins the event loop so the settings window can open and the timer can close it;
    // an empty name after 3 s means no modal window appeared.
    EXPECT_TRUE(waitUntil([&] { return !modalWindow.isEmpty(); }, 3000));
    EXPECT_EQ(modalWindow, QStringLiteral("frmSettings"));
    // Closing the settings window without an answer leaves recordImmediate as start set it.
    EXPECT_TRUE(context->recording.recordImmediate);
}
