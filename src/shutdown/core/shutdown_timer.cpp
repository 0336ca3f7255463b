// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/core/shutdown_timer.h"

#include "shutdown/core/exit_window.h"

#include <limits>

namespace quillora {

// Texts are compared exactly against the list entries, so only the three texts of
// kPowerActionTexts do anything, and each of them is forced.
void performPowerAction(PowerControl& power, const QString& actionText) {
    if (actionText == kPowerActionTexts[0])
        shutdownComputer(power, true);
    else if (actionText == kPowerActionTexts[1])
        restartComputer(power, true);
    else if (actionText == kPowerActionTexts[2])
        logOffUser(power, true);
}

// Worked: 14:37 gives 14:47:00. From minute 50 on, the hour moves on and 50 is taken from the
// minute, so 23:55 gives 0:05:00 and wraps past midnight.
ClockTime presetClockTime(const QTime& now) {
    if (now.minute() < 50)
        return {now.hour(), now.minute() + 10, 0};
    return {now.hour() == 23 ? 0 : now.hour() + 1, now.minute() - 50, 0};
}

// The numbers are not zero-padded, which is why the header's example reads 14:5:0.
QString clockModeLabel(const QString& actionText, const ClockTime& at) {
    return actionText +
           QStringLiteral("时间为：%1:%2:%3").arg(at.hour).arg(at.minute).arg(at.second);
}

// The tolerance handed over is 60 seconds of ticks a stall skipped, or 0 when the passed seconds
// span a suspend.
bool clockTimeDue(const PassedSeconds& seconds, const ClockTime& at) {
    return seconds.includesTimeOfDay(QTime(at.hour, at.minute, at.second),
                                     seconds.afterSuspend ? 0 : 60);
}

// Trace: 1:00:00 becomes 0:59:59. 0:00:00 becomes -1:59:59, so atZero is false after the countdown
// has passed zero.
void Countdown::decrement() {
    if (--seconds == -1) {
        seconds = 59;
        if (--minutes == -1) {
            minutes = 59;
            --hours;
        }
    }
}

namespace {

// An empty or all-space box reads as 0. A sign, a space inside the text or any other non-digit
// makes it no number.
std::optional<qint64> boxNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    for (const QChar c : trimmed)
        if (!c.isDigit())
            return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits beyond what any count can hold are simply too many.
    return ok ? value : std::numeric_limits<qint64>::max();
}

} // namespace

std::variant<Countdown, QString> readCountdown(const QString& hours, const QString& minutes,
                                               const QString& seconds) {
    const auto h = boxNumber(hours);
    const auto m = boxNumber(minutes);
    const auto s = boxNumber(seconds);
    if (!h || !m || !s)
        return QStringLiteral("倒计时的时、分、秒只能是数字，请重新输入！");
    // 32767 is the largest qint16, so every field of the returned Countdown fits its type.
    constexpr qint64 kMostHours = std::numeric_limits<qint16>::max();
    // Trace: 0 h, 90 min, 125 s gives carriedMinutes 2 + 90 = 92, totalHours 92 / 60 + 0 = 1, and
    // the result 1:32:05.
    const qint64 carriedMinutes = *s / 60 + *m;
    const qint64 totalHours = carriedMinutes / 60 + *h;
    // The total check also refuses hours that only arise from carrying very large minute or second
    // entries.
    if (*h > kMostHours || totalHours > kMostHours)
        return QStringLiteral("倒计时最长 %1 小时，请重新输入！").arg(kMostHours);
    return Countdown{static_cast<qint16>(totalHours), static_cast<qint16>(carriedMinutes % 60),
                     static_cast<qint16>(*s % 60)};
}

QString countdownLabel(const Countdown& left, const QString& actionText) {
    return QStringLiteral("倒计时 %1小时%2分钟%3秒后")
               .arg(left.hours)
               .arg(left.minutes)
               .arg(left.seconds) +
           actionText;
}

} // namespace quillora
