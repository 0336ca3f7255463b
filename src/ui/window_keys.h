// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <functional>

namespace quillora {

// Esc closes the window as its title bar's close button does, with the questions that asks.
inline void closeOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

// Return (and the keypad's Enter) confirms the window, as its OK button does.
inline void confirmOnReturn(QWidget* window, const std::function<void()>& confirm) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, confirm);
    }
}

} // namespace quillora
