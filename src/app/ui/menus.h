// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/menu_commands.h"

#include <QMenu>
#include <QMenuBar>

namespace quillora {

// "文件(F)", "计划(P)" and "帮助(H)" with their items.
void fillMainMenuBar(QMenuBar* bar, const MenuCommands& commands);

// The tray menu mnuTray, opened by a right click on the main window's notification-area icon.
QMenu* makeTrayMenu(QWidget* owner, const MenuCommands& commands);

} // namespace quillora
