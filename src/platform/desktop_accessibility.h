// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>

namespace quillora {

// Whether the desktop asks programs to offer what they show to assistive technology, a screen
// reader above all: the accessibility bus's status on the session bus says so, or Qt's own
// switch QT_LINUX_ACCESSIBILITY_ALWAYS_ON does. The question never starts the accessibility
// bus: a screen reader at work has started it already.
bool desktopWantsAccessibility(const QDBusConnection& sessionBus);

} // namespace quillora
