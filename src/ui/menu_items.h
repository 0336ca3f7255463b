// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <functional>

namespace quillora {

// A menu of a window's menu bar, named as the program's design names it.
inline QMenu* addNamedMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// A menu item named as the program's design names it; an empty action makes an item that does
// nothing.
inline QAction* addNamedItem(QMenu* menu, const char* name, const QString& caption,
                             const std::function<void()>& action) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (action)
        QObject::connect(item, &QAction::triggered, item, [action] { action(); });
    return item;
}

} // namespace quillora
