// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace quillora {

enum class BoxIcon { None, Information, Warning, Critical, Question };

// What an open or save dialog starts with. The filter is written as "description|pattern" pairs
// separated by "|", the form the program's dialogs are described in.
struct FileDialogSetup {
    QString title;
    QString folder;
    QString fileName;
    QString filter;
    bool confirmOverwrite = false;
};

// Message boxes, question boxes, the input box and the file dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A box with an OK button only.
    virtual void message(const QString& text, const QString& title,
                         BoxIcon icon = BoxIcon::None) = 0;
    // Yes and No, Yes the default. True when the answer is Yes.
    virtual bool question(const QString& text, const QString& title,
                          BoxIcon icon = BoxIcon::None) = 0;
    // The typed text, or nothing when the box was cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    // The chosen file, or nothing when the dialog was cancelled.
    virtual std::optional<QString> openFile(const FileDialogSetup& setup) = 0;
    virtual std::optional<QString> saveFile(const FileDialogSetup& setup) = 0;
};

// Turns "WAV file (*.wav*)|*.wav" into the filter form of Qt's file dialogs.
QString qtFileFilter(const QString& pairs);

} // namespace quillora
