// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace quillora {

// The program speaks Chinese whatever the desktop's locale is: dates, numbers in controls and
// Qt's own texts follow this locale.
QLocale programLocale();

// How the program writes and reads date-times: the short date, a blank and the long time, with
// the time left out at midnight. The date follows the program's locale; the long time is H:mm:ss.
// Tests fix the formats.
struct DateTimeText {
    QString shortDateFormat;
    QString longTimeFormat = QStringLiteral("H:mm:ss");

    static DateTimeText ofLocale(const QLocale& locale = programLocale());

    QString text(const QDateTime& when) const;
    // Reads a typed date-time in this form, the locale's other forms or ISO 8601. A text with
    // only a time of day is that time on 30 December 1899.
    std::optional<QDateTime> read(const QString& typed) const;
};

// The day a time of day alone stands on.
inline const QDate kDayZero{1899, 12, 30};

} // namespace quillora
