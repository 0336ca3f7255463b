#include "schedule/core/schedule_runner.h"

namespace quillora {

TickActions RunScheduleTick(const ListeningSchedule& schedule, const QString& clockText) {
    TickActions actions;
    const int rows = schedule.rowCount();
    for (int row = 0; row < rows; ++row) {
        const ListeningPlan plan = schedule.plan(row);
        if (plan.StartText == clockText) {
            actions.startStation = plan.StationName;
            break;
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (schedule.plan(row).EndText == clockText) {
            actions.stop = true;
            break;
        }
    }
    return actions;
}

} // namespace quillora
