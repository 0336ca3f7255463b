// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/date_time_text.h"

#include <QStringList>

namespace quillora {

namespace {

// A short date with a four-digit year, since two-digit years read back ambiguously.
QString fullYear(QString format) {
    // The year is widened only when no "yyyy" is present: "d/M/yy" becomes "d/M/yyyy", while a
    // format that already holds "yyyy" is returned as is, because replacing "yy" in it would give
    // "yyyyyyyy".
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

QLocale programLocale() {
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

DateTimeText DateTimeText::ofLocale(const QLocale& locale) {
    DateTimeText form;
    // Only the date format comes from the locale; longTimeFormat keeps its default "H:mm:ss".
    form.shortDateFormat = fullYear(locale.dateFormat(QLocale::ShortFormat));
    return form;
}

QString DateTimeText::text(const QDateTime& when) const {
    const QString date = when.date().toString(shortDateFormat);
    // A time of exactly 00:00:00.000 prints as the date alone, and read() turns a date alone back
    // into midnight, so the two directions agree.
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + when.time().toString(longTimeFormat);
}

std::optional<QDateTime> DateTimeText::read(const QString& typed) const {
    const QString text = typed.simplified();
    if (text.isEmpty())
        return std::nullopt;
    // The object's own short date is tried first, then year-first orders whose month and day may
    // have one or two digits.
    const QStringList dateForms = {shortDateFormat, QStringLiteral("yyyy-M-d"),
                                   QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d")};
    const QStringList timeForms = {longTimeFormat, QStringLiteral("H:mm"), QStringLiteral("H:m:s"),
                                   QStringLiteral("H:m")};
    // For each date form, the date alone is tried before any combined form; combined forms join
    // date and time with one blank, which matches simplified() having collapsed every run of
    // whitespace to one blank.
    for (const QString& dateForm : dateForms) {
        const QDate date = QDate::fromString(text, dateForm);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
        for (const QString& timeForm : timeForms) {
            const QDateTime both =
                QDateTime::fromString(text, dateForm + QLatin1Char(' ') + timeForm);
            if (both.isValid())
                return both;
        }
    }
    for (const QString& timeForm : timeForms) {
        const QTime time = QTime::fromString(text, timeForm);
        if (time.isValid())
            return QDateTime(kDayZero, time);
    }
    // This is the last resort, for ISO 8601 text such as a date and time joined by a T.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

} // namespace quillora
