// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/schedule_runner.h"

#include "schedule/core/listening_host.h"
#include "schedule/core/schedule_log.h"

#include <optional>

namespace quillora {

namespace {

// The time of day a plan's time text names, when it is a clock text as the runner matches them.
std::optional<QTime> clockTime(const QString& text) {
    // A text that does not print back identically is refused, such as one with a padded hour.
    // Exact text matching would never fire for such a text, so it is not treated as a clock time.
    // An end of kNoEnd is refused as well.
    const QTime at = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!at.isValid() || timeOfDayText(at) != text)
        return std::nullopt;
    return at;
}

} // namespace

// Returns true at the first plan with either a start or an end that is a valid clock text. An
// empty schedule gives false.
bool canStartOrStop(const ListeningSchedule& schedule) {
    for (int row = 0; row < schedule.planCount(); ++row) {
        const ListeningPlan plan = schedule.plan(row);
        if (clockTime(plan.startText) || clockTime(plan.endText))
            return true;
    }
    return false;
}

// The two scans are independent. The first row whose start matches is chosen, and any row whose
// end matches sets the stop, so one tick can ask for both a start and a stop.
TickActions runScheduleTick(const ListeningSchedule& schedule, const QString& clockText) {
    TickActions actions;
    const int rows = schedule.planCount();
    for (int row = 0; row < rows; ++row) {
        const ListeningPlan plan = schedule.plan(row);
        if (plan.startText == clockText) {
            actions.startStation = plan.stationName;
            break;
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (schedule.plan(row).endText == clockText) {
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
    const std::optional<QTime> at = clockTime(text);
    if (!at)
        return std::nullopt;
    // This is the number of seconds from the span's first second to the plan's time, folded into
    // one day. For example, with a first second of 23:59:58 and a plan at 0:00:01, secsTo gives
    // -86397, and adding 86400 gives 3.
    const qint64 offset = (seconds.first.time().secsTo(*at) + 86'400) % 86'400;
    // Offset 0 is the span's first second, so count() seconds cover offsets 0 to count()-1.
    return offset < seconds.count() ? std::optional(offset) : std::nullopt;
}

} // namespace

TickActions runScheduleSeconds(const ListeningSchedule& schedule, const PassedSeconds& seconds) {
    // A single second uses exact text matching, so it behaves exactly as runScheduleTick does.
    if (seconds.count() == 1)
        return runScheduleTick(schedule, timeOfDayText(seconds.last.time()));
    std::optional<qint64> startAt;
    std::optional<qint64> stopAt;
    QString station;
    const int rows = schedule.planCount();
    for (int row = 0; row < rows; ++row) {
        const ListeningPlan plan = schedule.plan(row);
        const bool startsLate = seconds.afterSuspend && plan.endText == kNoEnd;
        if (const auto at = offsetInSpan(plan.startText, seconds);
            at && !startsLate && (!startAt || *at > *startAt)) {
            startAt = at; // of equal start times, the first row's
            station = plan.stationName;
        }
        if (const auto at = offsetInSpan(plan.endText, seconds); at && (!stopAt || *at > *stopAt))
            stopAt = at;
    }
    TickActions actions;
    // When offsets are equal, the stop wins: a start and a stop both at offset 5 give only a stop.
    // A stop at 3 followed by a start at 7 gives only the start.
    if (stopAt && (!startAt || *stopAt >= *startAt))
        actions.stop = true;
    else if (startAt)
        actions.startStation = station;
    return actions;
}

void runSchedule(const ListeningSchedule& schedule, ListeningHost& host,
                 const PassedSeconds& seconds) {
    // The start is applied before the stop, so if both are set the host is left stopped.
    const TickActions actions = runScheduleSeconds(schedule, seconds);
    if (actions.startStation) {
        qCInfo(scheduleLog) << "starting" << *actions.startStation << "at" << seconds.last;
        host.showMainWindow();
        host.startListening(*actions.startStation);
    }
    if (actions.stop) {
        qCInfo(scheduleLog) << "stopping listening at" << seconds.last;
        host.showMainWindow();
        host.stopListening();
    }
}

} // namespace quillora
