// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"

namespace quillora {

// Dialogs on QMessageBox, QInputDialog and QFileDialog, owned by the active window.
class QtDialogs final : public Dialogs {
public:
    void message(const QString& text, const QString& title, BoxIcon icon) override;
    bool question(const QString& text, const QString& title, BoxIcon icon) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialogSetup& setup) override;
    std::optional<QString> saveFile(const FileDialogSetup& setup) override;
};

} // namespace quillora
