// SPDX-License-Identifier: GPL-3.0-or-later
// A start that cannot play is never silent: at the plan's second the main window's status bar
// says why and the desktop gets one notification (a private session bus with a notification
// server of the test's own; the offscreen desktop has no notification area).
#include "program_fixture.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/schedule_window.h"
#include "station/ui/station_page.h"
#include "support/session_bus.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QStatusBar>
#include <QTreeWidget>

using namespace quillora;
using quillora::test::waitUntil;

namespace {
class CannotListen : public test::ProgramFixture {
protected:
    test::PrivateSessionBus bus;
};
} // namespace

TEST_F(CannotListen, APlanForANameThePageLacksIsSaidAtItsSecondOnce) {
    ASSERT_TRUE(bus.running());
    test::FixtureNotificationServer notifications;
    ASSERT_TRUE(notifications.registered());
    fake.platform.clock = std::make_unique<SystemClock>(); // the runner follows the wall clock
    MainWindow& main = start(true);
    ASSERT_TRUE(test::waitForSignal(&main.stationPage(), &QWebEngineView::loadFinished, 30000));

    QDateTime begin = QDateTime::currentDateTime().addSecs(2);
    begin.setTime(QTime(begin.time().hour(), begin.time().minute(), begin.time().second()));
    windows->scheduleWindow().model().addPlan({timeOfDayText(begin.time()),
                                               timeOfDayText(begin.addSecs(30).time()),
                                               QStringLiteral("CRI新闻")});

    const QString expected = QStringLiteral("无法收听：CRI新闻（网站上没有这个名称的电台）");
    ASSERT_TRUE(waitUntil([&] { return main.statusBar()->currentMessage() == expected; }, 8000))
        << main.statusBar()->currentMessage().toStdString();
    EXPECT_GE(QDateTime::currentDateTime(), begin);
    EXPECT_LT(QDateTime::currentDateTime(), begin.addSecs(2));
    ASSERT_TRUE(waitUntil([&] { return !notifications.shown.isEmpty(); }, 5000));
    test::spin(3000); // the plan's later seconds say nothing more
    ASSERT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(notifications.shown[0].body, expected);
}
