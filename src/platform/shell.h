// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// Opening addresses with the user's programs, starting programs, and the desktop folder.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a web address or a mailto: link with the user's default program.
    virtual bool openUrl(const QString& url) = 0;
    // Starts a program with an argument list; no shell ever reads the arguments.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // The user's desktop folder (it may not exist).
    virtual QString desktopFolder() const = 0;
};

} // namespace quillora
