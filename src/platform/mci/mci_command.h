// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillora {

// A command string taken apart: its verb, the device (alias or device name), and the words that
// follow. For "save" the words are the file name as one piece, blanks and all.
struct MciCommand {
    QString verb;   // lower case
    QString device; // as written
    QStringList words;
    QString rest; // everything after the device, trimmed

    // The value that follows a keyword ("alias capture" gives "capture").
    std::optional<QString> valueAfter(const QString& keyword) const;
    bool has(const QString& keyword) const;
};

std::optional<MciCommand> parseMciCommand(const QString& text);

} // namespace quillora
