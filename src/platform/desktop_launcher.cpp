// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_launcher.h"

#include <QFile>
#include <QSaveFile>

namespace quillora {

namespace {

// An argument of the Exec key: inside double quotes, backslash-escape ", `, $ and \; a literal
// percent sign is doubled.
QString execArgument(const QString& argument) {
    // Example: the argument a"b%c becomes "a\"b%%c", with the outer quotes included.
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // Percent is never backslash-escaped, so each % becomes exactly %%, which the desktop's
        // field-code expansion reads back as one literal percent.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// A string value of a desktop entry: backslashes, line breaks and tabs are escaped.
QString entryValue(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString desktopLauncherText(const DesktopLauncher& launcher) {
    QStringList exec{execArgument(launcher.program)};
    for (const QString& argument : launcher.arguments)
        exec << execArgument(argument);
    // Type and Version are fixed; only the name, the command, the folder and the icon vary.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + entryValue(launcher.name) + QLatin1Char('\n');
    // entryValue runs over the finished Exec line as well, so every backslash added by
    // execArgument is doubled again: the \" from the example is stored as \\", and the desktop's
    // reader removes one level before it splits the arguments.
    text += QStringLiteral("Exec=") + entryValue(exec.join(QLatin1Char(' '))) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + entryValue(launcher.workingFolder) + QLatin1Char('\n');
    // An empty icon leaves the Icon key out, rather than writing an empty value.
    if (!launcher.icon.isEmpty())
        text += QStringLiteral("Icon=") + entryValue(launcher.icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nCategories=AudioVideo;Audio;Player;\n");
    return text;
}

bool writeDesktopLauncher(const QString& path, const DesktopLauncher& launcher) {
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier launcher in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(desktopLauncherText(launcher).toUtf8());
    if (!file.commit())
        return false;
    // The execute bits are added to the permissions the new file already has; if this step fails,
    // the result is false even though the file was written.
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
}

} // namespace quillora
