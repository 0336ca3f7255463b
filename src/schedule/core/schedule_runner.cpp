#include "schedule/core/schedule_runner.h"

#include <optional>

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

namespace {

// The second, counted from the span's first, at which a plan's time text comes; none when the
// text is no clock text or its time is not in the span.
std::optional<qint64> offsetInSpan(const QString& text, const PassedSeconds& seconds) {
    const QTime at = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!at.isValid() || timeOfDayText(at) != text)
        return std::nullopt;
    const qint64 offset = (seconds.first.time().secsTo(at) + 86'400) % 86'400;
    return offset < seconds.count() ? std::optional(offset) : std::nullopt;
}

} // namespace

TickActions RunScheduleSeconds(const ListeningSchedule& schedule, const PassedSeconds& seconds) {
    if (seconds.count() == 1)
        return RunScheduleTick(schedule, timeOfDayText(seconds.last.time()));
    std::optional<qint64> startAt;
    std::optional<qint64> stopAt;
    QString station;
    const int rows = schedule.rowCount();
    for (int row = 0; row < rows; ++row) {
        const ListeningPlan plan = schedule.plan(row);
        const bool startsLate = seconds.afterSuspend && plan.EndText == kNoEnd;
        if (const auto at = offsetInSpan(plan.StartText, seconds);
            at && !startsLate && (!startAt || *at > *startAt)) {
            startAt = at; // of equal start times, the first row's
            station = plan.StationName;
        }
        if (const auto at = offsetInSpan(plan.EndText, seconds); at && (!stopAt || *at > *stopAt))
            stopAt = at;
    }
    TickActions actions;
    if (stopAt && (!startAt || *stopAt >= *startAt))
        actions.stop = true;
    else if (startAt)
        actions.startStation = station;
    return actions;
}

} // namespace quillora
