// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QStringList>
#include <unistd.h>

// Milliseconds since this process was started by the kernel (10 ms resolution).
inline double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QString statText = QString::fromLatin1(stat.readAll());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QStringList fields =
        statText.mid(statText.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    const double startTicks = fields.value(19).toDouble();
    const double upSeconds =
        QString::fromLatin1(uptime.readAll()).split(QLatin1Char(' ')).value(0).toDouble();
    return (upSeconds - startTicks / static_cast<double>(::sysconf(_SC_CLK_TCK))) * 1000.0;
}
