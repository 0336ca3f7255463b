// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/shell_commands.h"

#include "platform/shell.h"

#include <QDir>
#include <QStringList>

namespace quillora {

void openWebPage(Shell& shell, const QString& url) {
    shell.openUrl(url);
}

void showHelpFile(Shell& shell, const QString& programFolder) {
    // The joined path is handed over as one list item, not put into a command string.
    shell.startProgram(QStringLiteral("xdg-open"), {QDir(programFolder).filePath(kHelpFileName)});
}

QString aboutVersionText(const QString& version) {
    // Missing parts are padded with "0", and toInt drops leading zeros: "3.04" gives "3.4.0". A
    // part that is not a number becomes 0, and parts after the third are dropped.
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    QStringList numbers;
    for (int part = 0; part < 3; ++part)
        numbers << QString::number(parts[part].toInt());
    return numbers.join(QLatin1Char('.'));
}

} // namespace quillora
