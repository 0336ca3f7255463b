// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace quillora {

// The duration box's entries, "不确定" first.
extern const QStringList kDurations;
// The station names offered by the schedule window and by the plan editor.
extern const QStringList kScheduleStations;
extern const QStringList kEditorStations;

inline const QString kInvalidDurationMessage =
    QStringLiteral("收听时长无效：不能是负数，也不能太长，请重新输入！");

// The end time of a new plan from its start boxes (already validated) and the duration box:
// "不确定", or the start plus the duration as H:MM:SS, wrapping past midnight. Nothing when the
// duration is negative or its seconds leave the 32-bit range.
std::optional<QString> computeEndText(const QString& hour, const QString& minute,
                                      const QString& second, const QString& duration);

// The duration in whole seconds read from a typed duration: "分钟" removed, the leading decimal
// number in minutes (0 when there is none), rounded half to even.
double durationSeconds(const QString& duration);

// The message of the first check that the start boxes fail, or nothing when they hold an
// H:MM:SS time.
std::optional<QString> validateStartTime(const QString& hour, const QString& minute,
                                         const QString& second);

// The proposed start: the first whole minute that lies more than ten seconds ahead.
struct ProposedStart {
    QString hour;
    QString minute;
};
ProposedStart defaultStartTime(const QDateTime& now);

} // namespace quillora
