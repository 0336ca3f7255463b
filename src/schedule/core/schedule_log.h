// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace quillora {

// Diagnostics of the listening schedule: "quillora.schedule".
Q_DECLARE_LOGGING_CATEGORY(scheduleLog)

} // namespace quillora
