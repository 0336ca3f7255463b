// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/second_ticker.h"
#include "schedule/core/listening_schedule.h"

#include <QString>
#include <optional>

namespace quillora {

// What one tick of the schedule runner does: start the first plan whose start time is the clock
// text, then stop listening when a plan's end time is the clock text.
struct TickActions {
    std::optional<QString> startStation;
    bool stop = false;
};

// Whether some plan has a start or an end the clock can reach: a schedule without one has nothing
// for the runner to do.
bool canStartOrStop(const ListeningSchedule& schedule);

TickActions runScheduleTick(const ListeningSchedule& schedule, const QString& clockText);

// What the seconds passed ask for. One second is one tick. Over several (the event loop stalled,
// or the machine slept) every second is examined in order and the actions are netted, so that
// only the final state is applied, once: the latest start or stop wins, a stop over a start of
// the same second. After a suspend a plan without an end is not started late.
TickActions runScheduleSeconds(const ListeningSchedule& schedule, const PassedSeconds& seconds);

class ListeningHost;

// Applies what the seconds passed ask for: a start shows the main window and starts the plan's
// station there; a stop shows it and stops listening.
void runSchedule(const ListeningSchedule& schedule, ListeningHost& host,
                 const PassedSeconds& seconds);

} // namespace quillora
