// SPDX-License-Identifier: GPL-3.0-or-later
// The whole chain on real components: the schedule window's runner on the wall clock, the main
// window's station page, the page's own player, the private sound server.
#include "program_fixture.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/schedule_window.h"
#include "station/ui/station_page.h"
#include "support/sound.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QWebEngineView>

using namespace quillora;
using quillora::test::waitUntil;

namespace {
class ScheduledListening : public test::ProgramFixture {};
} // namespace

TEST_F(ScheduledListening, APlanStartsItsStationAndItsEndStopsIt) {
    fake.platform.clock = std::make_unique<SystemClock>(); // the runner follows the wall clock
    startWithToneStation(QStringLiteral("英国BBC World Service"), 660);
    ASSERT_LT(test::sourceLevel(test::kTestMonitor, 300), 0.001);

    const QDateTime begin = QDateTime::currentDateTime().addSecs(2);
    const QDateTime end = begin.addSecs(4);
    windows->scheduleWindow().model().addPlan(
        {timeOfDayText(begin.time()), timeOfDayText(end.time()), QStringLiteral("英国BBC")});

    double level = 0;
    EXPECT_TRUE(waitUntil(
        [&] { return (level = test::sourceLevel(test::kTestMonitor, 250)) > 0.05; }, 8000))
        << "the plan's station was not heard; last level " << level;
    EXPECT_LT(QDateTime::currentDateTime(), end);

    EXPECT_TRUE(waitUntil([&] { return QDateTime::currentDateTime() > end.addMSecs(800); }, 10000));
    EXPECT_LT(test::sourceLevel(test::kTestMonitor, 500), 0.001) << "listening did not stop";
}
