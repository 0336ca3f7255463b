// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/shell.h"

namespace quillora {

// The desktop's default programs (through Qt Gui's desktop services) and the user's folders.
class DesktopShell final : public Shell {
public:
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    QString desktopFolder() const override;
};

} // namespace quillora
