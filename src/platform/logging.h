// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace quillora {

// Diagnostics of the platform layer: "quillora.power" for the power actions, "quillora.platform"
// for the program's folders. QT_LOGGING_RULES turns them on and off.
Q_DECLARE_LOGGING_CATEGORY(powerLog)
Q_DECLARE_LOGGING_CATEGORY(platformLog)

} // namespace quillora
