// SPDX-License-Identifier: GPL-3.0-or-later
// An offline start hands over to the main window once the connection is back.
#include "app/ui/offline_window.h"
#include "podcast/ui/podcast_window.h"
#include "program_fixture.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/schedule_window.h"
#include "station/ui/station_page.h"
#include "support/wait.h"
#include "support/widgets.h"
#include "ui/twips.h"

#include <QMenuBar>
#include <QScreen>
#include <QTcpServer>

using namespace quillora;
using quillora::test::child;
using quillora::test::waitUntil;

namespace {

// The page the program loads once the connection is back. Clicking the link with id news appends
// "news " to the log div, which is how a plan that clicks the station can be observed.
const QByteArray kRadioPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<h1>资讯</h1>
<a id="news" href="#" onclick="log(this); return false;">环球资讯</a>
<div id="log"></div>
<script>function log(a) { document.getElementById('log').textContent += a.id + ' '; }</script>
</body></html>)";

// The real probe, counting its answers.
class CountingProbe final : public ConnectionProbe {
public:
    // Wraps a real TCP probe of target and only counts its answers; the answers themselves pass
    // through unchanged.
    explicit CountingProbe(const QUrl& target) : probe_(target) {}
    void probe(QObject* context, std::function<void(bool)> answer) override {
        // The wrapper captures this, so the CountingProbe must outlive any probe still waiting for
        // an answer.
        probe_.probe(context, [this, answer = std::move(answer)](bool online) {
            // Picks the counter by the answer: an online answer increments online_, an offline one
            // offline_.
            ++(online ? online_ : offline_);
            answer(online);
        });
    }
    int offlineAnswers() const { return offline_; }

private:
    TcpConnectionProbe probe_;
    int online_ = 0;
    int offline_ = 0;
};

class ConnectionWatch : public test::ProgramFixture {
protected:
    // Serves the radio page, then swaps in a counting real probe and a system clock before the
    // program is built.
    ConnectionWatch() {
        site.serve("/radio", kRadioPage, "text/html; charset=utf-8");
        // A real probe of a loopback port that refuses until the test listens on it.
        QTcpServer reserve;
        // Takes a free loopback port and releases it at once: the probe is then refused until
        // probeTarget listens on the same port.
        reserve.listen(QHostAddress::LocalHost);
        port = reserve.serverPort();
        reserve.close();
        auto counting =
            std::make_unique<CountingProbe>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        probe = counting.get();
        fake.platform.probe = std::move(counting);
        fake.probe = nullptr;                                  // gone with the fake it replaced
        fake.platform.clock = std::make_unique<SystemClock>(); // the plans follow the wall clock
        fake.clock = nullptr;
        // Built only after the platform's probe and clock are replaced, so the program uses them.
        makeProgram();
    }

    quint16 port = 0;
    // Owned by fake.platform; kept here only to read the counts.
    CountingProbe* probe = nullptr;
    QTcpServer probeTarget;
};

} // namespace

TEST_F(ConnectionWatch, TheMainWindowTakesOverWithTheRadioPageAndArmsTheSchedule) {
    MainWindow& main = start(false);
    OfflineWindow& offline = windows->offlineWindow();
    ASSERT_TRUE(offline.isVisible());
    ASSERT_TRUE(offline.watching());
    // The start's own probe and one watch tick find no connection: nothing changes.
    ASSERT_TRUE(waitUntil([&] { return probe->offlineAnswers() >= 2; }, 5000));
    EXPECT_TRUE(offline.isVisible());
    EXPECT_FALSE(main.isVisible());

    // Listening on the reserved port turns the probe's next answer to online.
    ASSERT_TRUE(probeTarget.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(waitUntil([&] { return main.isVisible(); }, 5000));
    EXPECT_FALSE(offline.isVisible());
    // Watching goes on after the main window shows and stops only once the station page is seen.
    ASSERT_TRUE(waitUntil([&] { return !offline.watching(); }, 15000))
        << "the page with the station site was never seen";
    EXPECT_TRUE(site.requestedPaths().contains("/radio"));
    // Only the radio page is asked for, not its english page.
    EXPECT_FALSE(site.requestedPaths().contains("/radio/english"));
    EXPECT_TRUE(windows->isScheduleWindowLoaded());

    // A plan two seconds ahead, with no end, for the link's own name; when it starts, the program
    // clicks the link and the page's log reads "news ".
    const QDateTime begin = QDateTime::currentDateTime().addSecs(2);
    windows->scheduleWindow().model().addPlan(
        {timeOfDayText(begin.time()), kNoEnd, QStringLiteral("环球资讯")});
    EXPECT_TRUE(waitUntil([&] { return pageClickLog() == QStringLiteral("news "); }, 6000));
}

TEST_F(ConnectionWatch, LaterLoadsOfTheRadioPageLeaveTheMainWindowAsTheUserPutIt) {
    // A site whose page never shows the word: the watch keeps asking for it.
    site.serve("/radio", "<html><body>维护中</body></html>", "text/html; charset=utf-8");
    MainWindow& main = start(false);
    ASSERT_TRUE(probeTarget.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(waitUntil([&] { return main.isVisible(); }, 5000));
    // The user minimises the main window; later reloads of the page must not restore it.
    main.setWindowState(main.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(main.isMinimized());
    const auto radioRequests = [&] { return site.requestedPaths().count("/radio"); };
    const qsizetype before = radioRequests();
    // Two more requests after minimising show the watch reloaded at least twice.
    ASSERT_TRUE(waitUntil([&] { return radioRequests() >= before + 2; }, 10000));
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(windows->offlineWindow().watching());
}

TEST_F(ConnectionWatch, TheOfflineWindowIsFirstShownCentredByItsFrame) {
    start(false);
    const OfflineWindow& offline = windows->offlineWindow();
    ASSERT_TRUE(offline.isVisible());
    // Without a frame, frame and client centres would coincide and the test could not tell them
    // apart.
    ASSERT_NE(offline.frameGeometry().size(), offline.size()) << "the platform draws no frame";
    const QPoint screenCentre = offline.screen()->geometry().center();
    // Compares the frame's centre, not the client area's, within one pixel for rounding.
    EXPECT_NEAR(offline.frameGeometry().center().x(), screenCentre.x(), 1);
    EXPECT_NEAR(offline.frameGeometry().center().y(), screenCentre.y(), 1);
}

TEST_F(ConnectionWatch, OfflineWindowHasItsHelpMenuAndEightSlots) {
    start(false);
    OfflineWindow& offline = windows->offlineWindow();
    QStringList titles;
    for (const QAction* entry : offline.menuBar()->actions())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("文件"), QStringLiteral("帮助")}));
    // Each menu item is triggered and checked by what it asks of the shell or the windows.
    child<QAction>(&offline, "mnu_website")->trigger();
    EXPECT_EQ(fake.shell->openedUrls, QStringList{context->installation.makerHomePage});
    child<QAction>(&offline, "mnuhelpcontent")->trigger();
    EXPECT_EQ(fake.shell->startedPrograms.size(), 1);
    child<QAction>(&offline, "mnuabout")->trigger();
    EXPECT_TRUE(windows->isAboutBoxLoaded());
    child<QAction>(&offline, "mnuPodcasts")->trigger();
    EXPECT_TRUE(windows->isPodcastWindowLoaded() && windows->podcastWindow().isVisible());

    // Positions are given in twips and converted by px.
    EXPECT_EQ(child<QToolButton>(&offline, "cmdSave")->x(), px(1833.75));
    EXPECT_EQ(child<QToolButton>(&offline, "cmdShijian")->x(), px(3667.5));
    EXPECT_EQ(child<QToolButton>(&offline, "cmdShijian")->text(), QStringLiteral("定时"));
    // Centred when first shown.
    EXPECT_NEAR(offline.geometry().center().x(), offline.screen()->geometry().center().x(), 1);
    EXPECT_NEAR(offline.geometry().center().y(), offline.screen()->geometry().center().y(), 1);
    const QPoint before = offline.pos();
    child<QToolButton>(&offline, "cmdmore")->click();
    // The more button widens the window to 10455 twips and re-places the label: (10455 - 3375) / 2
    // + 200 = 3740 twips.
    EXPECT_EQ(offline.width(), px(10455));
    EXPECT_EQ(child<QLabel>(&offline, "Label1")->x(), px((10455 - 3375) / 2.0 + 200));
    EXPECT_EQ(offline.pos(), before); // the offline window never re-centres
}
