// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/mci_command.h"

#include <QRegularExpression>

namespace quillora {

// Scans the words in order and gives the word after the first case-insensitive match, so for words
// "alias capture wait", "alias" gives "capture". The last word is never taken as a keyword because
// nothing follows it, so "wait" gives nothing.
std::optional<QString> MciCommand::valueAfter(const QString& keyword) const {
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i].compare(keyword, Qt::CaseInsensitive) == 0)
            return words[i + 1];
    return std::nullopt;
}

bool MciCommand::has(const QString& keyword) const {
    return words.contains(keyword, Qt::CaseInsensitive);
}

std::optional<MciCommand> parseMciCommand(const QString& text) {
    // The first word is the verb and the second, when present, the device. The lazy third group
    // and the trailing \s* drop the closing blanks from rest. Text with no word at all fails the
    // match and gives nothing.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*(\S+)(?:\s+(\S+))?(?:\s+(.*?))?\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    MciCommand command;
    command.verb = match.captured(1).toLower();
    command.device = match.captured(2);
    command.rest = match.captured(3);
    // The split is taken from rest, so a command with no device or nothing after it has no words.
    command.words =
        command.rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return command;
}

} // namespace quillora
