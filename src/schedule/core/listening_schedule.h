// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTime>

namespace quillora {

// One listening plan: start this station at startText and stop listening at endText, every day.
struct ListeningPlan {
    QString startText;
    QString endText; // or kNoEnd
    QString stationName;

    friend bool operator==(const ListeningPlan&, const ListeningPlan&) = default;
};

inline const QString kNoEnd = QStringLiteral("不确定");

// The schedule: the rows of the schedule window's list, in the order they were added.
class ListeningSchedule {
public:
    virtual ~ListeningSchedule() = default;
    virtual int planCount() const = 0;
    virtual ListeningPlan plan(int row) const = 0;
};

// A time of day as H:MM:SS: the hour without a leading zero, minutes and seconds with two digits.
// Plans are matched against the clock in this form, whatever the locale.
QString timeOfDayText(const QTime& time);

} // namespace quillora
