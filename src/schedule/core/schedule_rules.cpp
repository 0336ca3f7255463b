// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/schedule_rules.h"

#include "schedule/core/listening_schedule.h"

#include <cmath>
#include <limits>

namespace quillora {

// Each entry after the first is a number of minutes followed by the unit that durationSeconds
// strips. For example, the 90-minute entry gives 5400 seconds.
const QStringList kDurations = {
    QStringLiteral("不确定"),  QStringLiteral("1分钟"),   QStringLiteral("5分钟"),
    QStringLiteral("10分钟"),  QStringLiteral("15分钟"),  QStringLiteral("30分钟"),
    QStringLiteral("45分钟"),  QStringLiteral("60分钟"),  QStringLiteral("90分钟"),
    QStringLiteral("120分钟"), QStringLiteral("150分钟"), QStringLiteral("180分钟"),
    QStringLiteral("210分钟"), QStringLiteral("240分钟"), QStringLiteral("270分钟"),
    QStringLiteral("300分钟")};

// The order here is the order of the schedule window's station box, and fillBoxes selects the
// first entry as the default station.
const QStringList kScheduleStations = {
    QStringLiteral("环球资讯"),    QStringLiteral("中文环球"), QStringLiteral("北京新闻"),
    QStringLiteral("天津新闻"),    QStringLiteral("安徽新闻"), QStringLiteral("北京城市广播"),
    QStringLiteral("天津经济"),    QStringLiteral("安徽经济"), QStringLiteral("汕头经济"),
    QStringLiteral("北京教学"),    QStringLiteral("北京外语"), QStringLiteral("CRI环球"),
    QStringLiteral("CRI新闻"),     QStringLiteral("英国BBC"),  QStringLiteral("美国之音"),
    QStringLiteral("CRI调频"),     QStringLiteral("台东教育"), QStringLiteral("北京体育广播"),
    QStringLiteral("CRI怀旧金曲"), QStringLiteral("都市流行"), QStringLiteral("北京音乐"),
    QStringLiteral("北京通俗"),    QStringLiteral("古典音乐"), QStringLiteral("北京欢乐时光"),
    QStringLiteral("猫扑电台"),    QStringLiteral("天津相声"), QStringLiteral("北京戏曲"),
    QStringLiteral("安徽戏曲"),    QStringLiteral("陕西戏曲"), QStringLiteral("北京长书"),
    QStringLiteral("天津小说"),    QStringLiteral("安徽小说"), QStringLiteral("唐山小说"),
    QStringLiteral("北京故事"),    QStringLiteral("苏州故事")};

// The plan editor offers this shorter list instead of kScheduleStations. Its box is editable, so a
// row's station that is not in this list still shows as text.
const QStringList kEditorStations = {
    QStringLiteral("中文环球"), QStringLiteral("外语教学"), QStringLiteral("CRI新闻"),
    QStringLiteral("环球资讯"), QStringLiteral("猫扑电台"), QStringLiteral("都市流行"),
    QStringLiteral("怀旧金曲"), QStringLiteral("中国之声"), QStringLiteral("经济之声")};

namespace {

// An empty string also counts as all digits. validateStartTime rejects empty boxes before it calls
// this.
bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The longest leading decimal number after leading blanks: a sign, digits and at most one
// decimal point; 0 when there is none.
double leadingNumber(const QString& text) {
    // Only plain spaces are skipped, not tabs or other blank characters.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    QString number;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        number += text[i++];
    // A second decimal point ends the number, so "1.5.3" reads as 1.5.
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            number += c;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else
            break;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

// Pads to at least two characters with zeros: 5 becomes "05" and 12 stays "12".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Example: "1.5" followed by the unit becomes "1.5", then 1.5 × 60 = 90 seconds. A text with no
// leading number gives 0 seconds.
double durationSeconds(const QString& duration) {
    QString text = duration;
    text.remove(QStringLiteral("分钟"));
    return std::nearbyint(leadingNumber(text) * 60.0); // the default rounding: half to even
}

std::optional<QString> computeEndText(const QString& hour, const QString& minute,
                                      const QString& second, const QString& duration) {
    // The no-end entry is returned unchanged, before any number is read from it.
    if (duration == kNoEnd)
        return kNoEnd;
    const double seconds = durationSeconds(duration);
    // If start plus duration exceeds the 32-bit maximum, the result is nothing instead of an end
    // time.
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    // The boxes are already validated as digits, so each reads exactly. For example, 23, 50 and 00
    // give 85800 seconds.
    const double start = hour.toDouble() * 3600 + minute.toDouble() * 60 + second.toDouble();
    if (seconds < 0 || start + seconds > kLimit)
        return std::nullopt;
    // The sum wraps at one day. 23:50:00 plus 30 minutes is 87600 s, and 87600 % 86400 = 1200,
    // which is 0:20:00.
    const auto t = static_cast<qint64>(start + seconds) % 86400;
    const auto h = static_cast<int>(t / 3600);
    const auto m = static_cast<int>((t - 3600 * h) / 60);
    const auto s = static_cast<int>(t - 3600 * h - 60 * m);
    // The hour is unpadded while minutes and seconds are padded, the same form timeOfDayText
    // produces and the runner matches as text.
    return QString::number(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

std::optional<QString> validateStartTime(const QString& hour, const QString& minute,
                                         const QString& second) {
    // The checks run in this order and the first failure's message is returned, so an empty box is
    // reported before a non-digit one.
    if (hour.isEmpty() || minute.isEmpty() || second.isEmpty())
        return QStringLiteral("请输正确的时间（时、分、秒）！");
    if (!allDigits(hour) || !allDigits(minute) || !allDigits(second))
        return QStringLiteral("请输入正确的时间（必须是阿拉伯数字）！");
    // "07" is refused while "7" passes. Plans are matched as text against an unpadded hour, so a
    // padded one could never match.
    if (hour.size() > 1 && hour.startsWith(QLatin1Char('0')))
        return QStringLiteral("请输入正确的时间（小时前面不能加“0”）！");
    if (hour.size() > 2 || hour.toInt() >= 24)
        return QStringLiteral("“小时”不能等于或大于24，请重新输入！");
    // With exactly two digits, text order equals numeric order. So "60" compares greater than "59"
    // and is refused, while "5" fails the length check.
    if (minute.size() != 2 || minute > QLatin1String("59"))
        return QStringLiteral(
            "请输入正确的时间（分钟是个位数时前面要加“0”，同时不能等于或大于60）！");
    if (second.size() != 2 || second > QLatin1String("59"))
        return QStringLiteral(
            "请输入正确的时间（秒是个位数时前面要加“0”，同时不能等于或大于60）！");
    return std::nullopt;
}

// Example: at 23:59:45 the shifted time is 23:59:55, so the minute becomes 60, which wraps to 0
// and moves the hour to 0. No second is proposed; the second box keeps its own value.
ProposedStart defaultStartTime(const QDateTime& now) {
    const QTime t = now.addSecs(10).time();
    int hour = t.hour();
    int minute = t.minute() + 1;
    if (minute == 60) {
        minute = 0;
        hour = (hour + 1) % 24;
    }
    return {QString::number(hour), twoDigits(minute)};
}

// Gives the same form as computeEndText, for example 9:05:07. Clock texts in this form are what
// plans are compared against.
QString timeOfDayText(const QTime& time) {
    return QString::number(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) +
           QLatin1Char(':') + twoDigits(time.second());
}

} // namespace quillora
