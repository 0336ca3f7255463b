#pragma once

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

TickActions RunScheduleTick(const ListeningSchedule& schedule, const QString& clockText);

} // namespace quillora
