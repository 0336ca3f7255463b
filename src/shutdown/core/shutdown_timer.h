// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/second_ticker.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace quillora {

class PowerControl;

// The three actions, in the order the window's lists hold them.
inline const QStringList kPowerActionTexts = {QStringLiteral("关机"), QStringLiteral("重启"),
                                              QStringLiteral("注销")};
// Performs the action a list text names, always forced; an unknown text does nothing.
void performPowerAction(PowerControl& power, const QString& actionText);

// The clock time the window proposes at load: ten minutes from now, at second 0.
struct ClockTime {
    int hour;
    int minute;
    int second;
};
ClockTime presetClockTime(const QTime& now);

// "关机时间为：14:5:0".
QString clockModeLabel(const QString& actionText, const ClockTime& at);

// Clock mode fires on the exact second, whatever the day. A second that a stall of up to a minute
// skipped fires late; none that passed while the machine slept does, so that a laptop never
// shuts down the moment it is opened.
bool clockTimeDue(const PassedSeconds& seconds, const ClockTime& at);

// The countdown: hours, minutes and seconds that remain, each a 16-bit signed number.
struct Countdown {
    qint16 hours = 0;
    qint16 minutes = 0;
    qint16 seconds = 0;

    bool atZero() const { return hours == 0 && minutes == 0 && seconds == 0; }
    // One second less: seconds below 0 borrow a minute, minutes below 0 an hour.
    void decrement();
};

// The countdown typed into the three boxes: an empty box counts as 0, and the seconds and
// minutes carry over into the next unit. A box that holds no number, or hours beyond what the
// countdown can count (32767), give the reason instead.
std::variant<Countdown, QString> readCountdown(const QString& hours, const QString& minutes,
                                               const QString& seconds);

// "倒计时 0小时30分钟0秒后关机".
QString countdownLabel(const Countdown& left, const QString& actionText);

} // namespace quillora
