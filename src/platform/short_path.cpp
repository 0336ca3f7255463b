// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/short_path.h"

#include <QDir>
#include <QFileInfo>

namespace quillora {

namespace {

// Keeps the characters of text that are not blanks, dots or ones left out of short names,
// uppercased, and stops once length are kept; "my song" with length 6 gives "MYSONG".
QString aliasPart(const QString& text, qsizetype length) {
    static const QString dropped = QStringLiteral(" .\"/\\[]:;=,+*?<>|");
    QString part;
    for (const QChar c : text) {
        if (!dropped.contains(c))
            part += c.toUpper();
        if (part.size() == length)
            break;
    }
    return part;
}

} // namespace

QString shortAliasPath(const QString& path) {
    const QFileInfo info(path);
    const QDir folder = info.dir();
    QString base = aliasPart(info.completeBaseName(), 6);
    // A base made only of dropped characters, such as "...", still gets a name.
    if (base.isEmpty())
        base = QStringLiteral("FILE");
    const QString extension = aliasPart(info.suffix(), 3);
    // Counts up from 1 until a name is free in the folder, so the first unused number wins:
    // "NOTES~2.TXT" when "NOTES~1.TXT" exists.
    for (int number = 1;; ++number) {
        QString name = base + QLatin1Char('~') + QString::number(number);
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        const QString candidate = folder.filePath(name);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace quillora
