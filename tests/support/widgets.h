// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace quillora::test {

// A window's control found by the name the program gives it. A missing control throws, which
// fails the test with the name.
template <typename Control> Control* child(const QObject* window, const char* name) {
    auto* found = window->findChild<Control*>(QString::fromUtf8(name));
    if (!found)
        throw std::runtime_error(std::string("no control named ") + name);
    return found;
}

} // namespace quillora::test
